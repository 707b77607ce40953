// The Style tab: two scrollable columns split by a thin rule. The accent section comes first in the
// left column; the other sections join these columns as they are built, and the preview on the
// right gives way to them.

import type { TabViewProps } from "../../panel/tabs/registry";
import { AccentPreview } from "./AccentPreview";
import { AccentSection } from "./AccentSection";
import "./style.css";

export function StyleTab(_props: TabViewProps) {
  return (
    <section class="zv-style" aria-label="Style">
      <div class="zv-style-col">
        <AccentSection />
      </div>
      <div class="zv-style-col zv-style-col-right">
        <AccentPreview />
      </div>
    </section>
  );
}
