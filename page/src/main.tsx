// Imported first for its side effects: the host may push events as soon as the page loads.
import "./bridge/client";
import { render } from "preact";
import { loadPage } from "./router";
import "./styles.css";

const kLoadFailed = "Zivo could not load this view.";

const root = document.getElementById("app")!;
loadPage(location.search).then(
  (Page) => render(<Page />, root),
  () => {
    root.textContent = kLoadFailed;
  },
);
