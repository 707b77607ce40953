import { expect, it } from "vitest";
import { announcesCall, matchesNotifScope } from "./notifRules";

const n = (app_name: string, title = "", body = "") => ({ app_name, title, body });

it.each([
  ["all", n("Slack"), true],
  ["", n("Slack"), true],
  ["weird", n("Slack"), true],
  ["gmail", n("Mail"), true],
  ["gmail", n("Outlook", "Fwd", "see mail.google.com/x"), true],
  ["gmail", n("Outlook", "GMAIL digest"), true],
  ["gmail", n("Outlook", "hi"), false],
  ["browser", n("Firefox"), true],
  ["browser", n("Slack"), false],
  ["chat", n("WhatsApp"), true],
  ["chat", n("Chrome"), false],
])("scope %s with %o passes: %s", (scope, note, passes) => {
  expect(matchesNotifScope(note, scope)).toBe(passes);
});

it("spots call announcements in the title or the body, any case", () => {
  expect(announcesCall(n("Teams", "Incoming Call", ""))).toBe(true);
  expect(announcesCall(n("WhatsApp", "Ana", "Ana is calling you"))).toBe(true);
  expect(announcesCall(n("WhatsApp", "Ana", "called you earlier"))).toBe(false);
});
