/*
 * Holds the two style sheets as raw string literals that a page embeds as they are; nothing here
 * computes or checks them. The selectors must match the class names and element ids that the chart
 * and table code writes, so renaming a class or chart id on either side silently drops its styling
 * rather than failing. The rules for `.wide` tables and the print block keep wide tables
 * scrollable on screen but let them print in full.
 */
#include "outputs/page/page_style.h"

namespace kestrune {

// The `url(#...)` fills name pattern ids that must exist in the same page: `.construction` needs a
// `cash-flow-hatch` pattern, and each tornado chart's high bars need a pattern whose id is the
// chart's id plus `-hatch`, as `Svg::HatchPattern` can define. A fill whose pattern is missing is
// not painted by browsers, so a new tornado chart needs its own id rule here. `.label` paints a
// 4-pixel white stroke under its text (`paint-order: stroke`), so labels stay legible where they
// cross lines and bars. Charts scale with the page width through the `viewBox`, since `height:
// auto` keeps the aspect ratio. In print, headings avoid a break just after them, and charts,
// tables, notes and rows avoid a break inside.
const char kPageStyle[] = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif;
  color: #1a1a1a; background: #fff; margin: 0 auto; max-width: 1000px;
  padding: 12px 24px 40px; line-height: 1.45; font-size: 15px; }
h1 { font-size: 24px; margin: 12px 0 8px; }
h2 { font-size: 19px; margin: 32px 0 8px; padding-bottom: 3px;
  border-bottom: 1px solid #999; }
h3 { font-size: 15px; margin: 12px 0 4px; }
table { border-collapse: collapse; margin: 6px 0 14px;
  font-variant-numeric: tabular-nums; }
th, td { border: 1px solid #bbb; padding: 2px 10px; vertical-align: top; }
th { background: #eee; text-align: left; }
.num { text-align: right; white-space: nowrap; }
.tables { display: flex; flex-wrap: wrap; gap: 8px 32px;
  align-items: flex-start; }
.note { border-left: 4px solid #777; background: #f2f2f2;
  padding: 8px 12px; }
.chart { display: block; width: 100%; max-width: 960px; height: auto;
  margin: 8px 0; }
.chart text { fill: #1a1a1a; }
.tick { font-size: 12px; }
.axis-title { font-size: 14px; }
.label, .legend { font-size: 13px; }
.label { paint-order: stroke; stroke: #fff; stroke-width: 4px;
  stroke-linejoin: round; }
.axis { stroke: #333; stroke-width: 1; }
.grid { stroke: #e0e0e0; stroke-width: 1; }
.zero { stroke: #333; stroke-width: 1.5; }
.band { fill: #9dbbe0; fill-opacity: 0.6; stroke: none; }
.mean { fill: none; stroke: #1f4e79; stroke-width: 2; }
.mean-dot { fill: #1f4e79; }
.reported { fill: none; stroke: #c05a00; stroke-width: 2;
  stroke-dasharray: 7 4; }
.construction { fill: url(#cash-flow-hatch); stroke: none; }
.hatch-line { stroke: #c4c4c4; stroke-width: 2; }
.mark-commissioning { stroke: #2d6a2d; stroke-width: 2.5; }
.mark-makeup { stroke: #6b2f80; stroke-width: 2; stroke-dasharray: 2 3; }
.bar { fill: #c8d8ea; stroke: #4a6f96; stroke-width: 1; }
.exceedance { fill: none; stroke: #111; stroke-width: 2; }
.exc-dot { fill: #fff; stroke: #111; stroke-width: 1.5; }
.p-line, .p50-line { stroke: #b00000; stroke-width: 1.5;
  stroke-dasharray: 6 3; }
.p-dot { fill: #b00000; }
.low-bar { fill: #dcdcdc; stroke: #555; stroke-width: 1; }
.whisker { stroke: #111; stroke-width: 1.5; }
.high-bar { stroke: #1f4e79; stroke-width: 1; }
#chart-tornado .high-bar { fill: url(#chart-tornado-hatch); }
#chart-tornado-npv .high-bar { fill: url(#chart-tornado-npv-hatch); }
#chart-tornado-levelised-cost .high-bar {
  fill: url(#chart-tornado-levelised-cost-hatch); }
#chart-tornado-payback .high-bar {
  fill: url(#chart-tornado-payback-hatch); }
.hatch-line-dark { stroke: #1f4e79; stroke-width: 3; }
.series-p90 { fill: none; stroke: #6b2f80; stroke-width: 2;
  stroke-dasharray: 9 4; }
.series-p50 { fill: none; stroke: #1f4e79; stroke-width: 2.5; }
.series-p10 { fill: none; stroke: #c05a00; stroke-width: 2;
  stroke-dasharray: 2 3; }
.dot-p90 { fill: #fff; stroke: #6b2f80; stroke-width: 1.5; }
.dot-p50 { fill: #1f4e79; }
.dot-p10 { fill: #c05a00; }
.cband-p90 { fill: #6b2f80; fill-opacity: 0.15; }
.cband-p50 { fill: #1f4e79; fill-opacity: 0.2; }
.cband-p10 { fill: #c05a00; fill-opacity: 0.15; }
.loss-line { stroke: #b00000; stroke-width: 3; stroke-dasharray: 3 2; }
.loss-dot { fill: #b00000; stroke: #fff; stroke-width: 1; }
.fan-band { fill: #9dbbe0; fill-opacity: 0.6; stroke: #4a6f96;
  stroke-width: 1; stroke-dasharray: 4 3; }
.fan-median { fill: none; stroke: #1f4e79; stroke-width: 2.5; }
.fan-dot { fill: #1f4e79; }
.payback-line { stroke: #2d6a2d; stroke-width: 2; stroke-dasharray: 8 3 2 3; }
.price-line { stroke: #6b2f80; stroke-width: 3; }
.wide { max-width: 100%; overflow-x: auto; }
th.num { white-space: normal; }
td { overflow-wrap: anywhere; }
#table-decision th:first-child { min-width: 10em; }
#table-decision td:last-child { min-width: 14em; }
dl.definitions dt { font-weight: bold; margin-top: 6px; }
dl.definitions dd { margin: 0 0 0 20px; }
@media print {
  body { max-width: none; padding: 0; font-size: 11pt; }
  h1, h2, h3 { break-after: avoid; page-break-after: avoid; }
  h2 + p, h2 + .wide, h3 + p, h3 + .chart, h3 + table, h3 + .wide {
    break-before: avoid; page-break-before: avoid; }
  .chart, table, .note, .keep, tr { break-inside: avoid;
    page-break-inside: avoid; }
  .wide { overflow: visible; }
  p { orphans: 3; widows: 3; }
}
)";

// Six alternatives can be told apart, `alt-0` to `alt-5`, each with its own dash pattern and
// width, and a matching `alt-dot-N` marker that alternates between filled and hollow. Any
// alternative beyond the sixth has no class here. `.field-curve` is thin and pale while
// `.pooled-curve` is thick and black, so many per-field curves stay in the background behind the
// pooled one. The `.pooled-band` fill is nearly transparent (opacity 0.1), so the curves drawn
// under it still show through.
const char kStudyStyle[] =
    R"(.field-curve { fill: none; stroke: #6f8fb3; stroke-width: 1; }
.pooled-curve { fill: none; stroke: #111; stroke-width: 3.5; }
.field-dot { fill: #1f4e79; stroke: #fff; stroke-width: 1; }
.pooled-p50 { stroke: #b00000; stroke-width: 2; stroke-dasharray: 8 4; }
.pooled-band { fill: #b00000; fill-opacity: 0.1; stroke: none; }
.alt-0 { fill: none; stroke: #111; stroke-width: 2.5; }
.alt-1 { fill: none; stroke: #c05a00; stroke-width: 2.5;
  stroke-dasharray: 9 4; }
.alt-2 { fill: none; stroke: #1f4e79; stroke-width: 2.5;
  stroke-dasharray: 2 3; }
.alt-3 { fill: none; stroke: #2d6a2d; stroke-width: 2.5;
  stroke-dasharray: 10 3 2 3; }
.alt-4 { fill: none; stroke: #6b2f80; stroke-width: 2;
  stroke-dasharray: 5 2; }
.alt-5 { fill: none; stroke: #7a5c00; stroke-width: 1.5; }
.alt-dot-0 { fill: #111; }
.alt-dot-1 { fill: #fff; stroke: #c05a00; stroke-width: 2; }
.alt-dot-2 { fill: #1f4e79; }
.alt-dot-3 { fill: #fff; stroke: #2d6a2d; stroke-width: 2; }
.alt-dot-4 { fill: #6b2f80; }
.alt-dot-5 { fill: #fff; stroke: #7a5c00; stroke-width: 2; }
.mean-line { stroke: #1f4e79; stroke-width: 2.5; stroke-dasharray: 8 3 2 3; }
.changed { font-weight: bold; }
)";

}  // namespace kestrune
