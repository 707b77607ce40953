import { LayoutGrid } from "lucide-preact";
import { catalogueEntry, kStudioTab } from "../../dockTabs";
import { WidgetIcon } from "../../icons/WidgetIcon";
import type { TabViewProps } from "./registry";

export function LabelTab({ id }: TabViewProps) {
  const entry = catalogueEntry(id);
  const label = id === kStudioTab ? "Studio" : (entry?.label ?? id);
  const description = id === kStudioTab ? "Arrange tabs, icons & shortcuts" : entry?.description;
  return (
    <section class="zv-label-tab" aria-label={label}>
      <span class="zv-label-tab-icon">
        {entry ? <WidgetIcon icon={{ kind: "lucide", value: entry.defaultIcon }} size="lg" /> : <LayoutGrid size={20} aria-hidden="true" />}
      </span>
      <h2>{label}</h2>
      {description && <p>{description}</p>}
    </section>
  );
}
