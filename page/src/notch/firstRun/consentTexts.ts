// The privacy notice and licence agreement shown before first use.

export const kConsentTitle = "Privacy Notice & License Agreement (EULA)";
export const kConsentSubtitle = "Please review and agree before installing / using Zivo";
export const kConsentBadge = "v1.0 Terms";
export const kConsentCheckbox = "I have read and agree to the Zivo Privacy Notice & EULA";
export const kDecline = "Decline & Exit";
export const kAccept = "Accept & Continue";

export interface NoticeParagraph {
  heading: string;
  text: string;
}

export const kNoticeParagraphs: readonly NoticeParagraph[] = [
  {
    heading: "Local-first privacy",
    text:
      "Everything you keep in Zivo — settings, tasks, notes, water logs and the paths of files on your shelf — is stored only on this PC, " +
      "in Zivo's own state file inside your local application data folder. Zivo has no account, collects no analytics or telemetry, " +
      "and uploads none of your data anywhere.",
  },
  {
    heading: "Windows features used on this PC",
    text:
      "To do its job Zivo reads, locally and only while it runs: the media that is now playing; audio output levels, which are held " +
      "in memory only and never recorded; clipboard text, with keys, passwords and tokens masked before they are shown or kept; " +
      "Windows notifications, to mirror them in the notch; and the titles and icons of open windows, for the taskbar. None of this " +
      "leaves your PC.",
  },
  {
    heading: "Optional network requests",
    text:
      "Zivo goes online only for features that need it: synced lyrics are looked up in the public LRCLIB service by track title, " +
      "artist and length; the weather forecast comes from Open-Meteo for the city you enter; and update checks contact the update " +
      "feed when automatic checks are on or when you ask. No personal data is sent with these requests.",
  },
  {
    heading: "Ownership & licence",
    text:
      "Zivo and its artwork are owned by their authors and licensed to you, not sold, for personal use on your own devices. " +
      "You may not resell it or pass off modified copies as the original. Zivo is provided \u201cas is\u201d, without warranty of " +
      "any kind; to the extent the law allows, its authors are not liable for any loss arising from its use. Declining closes Zivo " +
      "and changes nothing on your PC.",
  },
];
