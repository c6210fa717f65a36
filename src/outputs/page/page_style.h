// The style sheet of the pages the program writes: the report page of a run
// and the comparison page. The page's classes draw the charts in grey print
// as well as in colour: dash patterns, markers, hatching and line widths
// tell series apart where colour does not.
#ifndef KESTRUNE_OUTPUTS_PAGE_PAGE_STYLE_H_
#define KESTRUNE_OUTPUTS_PAGE_PAGE_STYLE_H_

namespace kestrune {

// Every page's style: text, tables, notes and the run page's charts.
extern const char kPageStyle[];

// The classes of the charts of a study over several well fields and of a
// comparison of alternatives (each field's curve and the pooled one, each
// alternative's curve and markers, the mean of the differences); a page
// that draws such charts adds it after kPageStyle.
extern const char kStudyStyle[];

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_PAGE_STYLE_H_
