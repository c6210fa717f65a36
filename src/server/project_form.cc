/*
 * Turns a project file into the workbench form's state, and turns a submitted form back into a
 * file. ShownTexts scans the file and, record by record, gives each quantity the texts its inputs
 * show; FormOf adds the title and puts each check finding beside the quantities it names.
 * EditFromForm works out the same shown texts for the base file, so only fields whose trimmed
 * submission differs become changes. Each change is parsed as NAME=VALUE through ParseChange, and
 * all of them are written in one call to EditProjectText. UsesCrLf and FromTextArea carry a file's
 * line ends through a text area.
 */
#include "server/project_form.h"

#include "project/project_changes.h"
#include "project/project_check.h"
#include "project/project_describe.h"
#include "project/project_edit.h"

namespace kestrune::server {
namespace {

// An integer quantity shows its one integer whatever k is; a real shows its k-th value in
// RealText's form.
std::string ItemValueText(const ProjectQuantity& q, const QuantityValue& v,
                          int k) {
  if (q.kind() == ValueKind::kInteger) return std::to_string(v.integer);
  return RealText(v.reals[k]);
}

// The names a finding is about ("r1, r2" names two).
std::vector<std::string> NamesOf(const Finding& finding) {
  std::vector<std::string> names;
  std::string_view rest = finding.names;
  // Splits on commas and trims spaces; empty pieces, as in "a,,b", are dropped. "r1, r2" gives
  // {"r1", "r2"}.
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view name = rest.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty()) names.emplace_back(name);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return names;
}

// Trims only spaces and tabs; any other whitespace reaches the parser.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

// Reads `text` as one value of `q` the way `set` reads NAME=VALUE, into
// position `k` of `value`; the reason when it cannot be read.
std::optional<std::string> ReadValue(const ProjectQuantity& q,
                                     const std::string& text, int k,
                                     QuantityValue& value) {
  // A comma would make two values of one.
  if (text.find(',') != std::string::npos) {
    return "'" + text +
           "' is not a number: a comma separates values (write "
           "a decimal point)";
  }
  // For quantity wellmw and text "6", the change is "wellmw=6".
  const std::string change = std::string(q.name) + "=" + text;
  std::string error;
  std::optional<QuantityChange> parsed = ParseChange(change, &error);
  if (!parsed) {
    // The message names the change; beside the field, its value is enough.
    if (error.rfind(change + ": ", 0) == 0) error.erase(0, change.size() + 2);
    return error;
  }
  // An integer quantity has one value; a real goes into slot k, since a triple's values are read
  // one at a time into the same `value`.
  if (q.kind() == ValueKind::kInteger) {
    value.integer = parsed->value.integer;
  } else {
    value.reals[k] = parsed->value.reals[0];
  }
  return {};
}

// Prefixes a triple value's reason, in input order.
const char* kPositions[] = {"-1 sd", "mean", "+1 sd"};

}  // namespace

std::string InputName(const FormField& field, int k) {
  // For a triple named x, k=0 gives "v.x.1".
  if (field.kind != FormField::Kind::kTriple) return "v." + field.name;
  return "v." + field.name + "." + std::to_string(k + 1);
}

std::map<std::string, std::vector<std::string>, std::less<>> ShownTexts(
    const ProjectText& text) {
  std::map<std::string, std::vector<std::string>, std::less<>> shown;
  ProjectScan scan = ScanProject(text);
  const std::string& bytes = text.bytes();
  // A record can hold several quantities, and a quantity's values are consecutive items from its
  // 1-based q.item; item 4 with k=2 gives i=5, item 6.
  for (const RecordRead& read : scan.reads) {
    for (const ProjectQuantity& q : QuantitiesOnRecord(read.record)) {
      std::vector<std::string>& texts = shown[q.name];
      const QuantityValue& value = scan.values[QuantityIndex(q)];
      for (int k = 0; k < ValueCount(q); ++k) {
        const size_t i = static_cast<size_t>(q.item - 1 + k);
        const int item = static_cast<int>(i) + 1;
        // failed_item 0 means no item failed; otherwise only the items before the failed one were
        // read.
        const bool read_well =
            read.ok() || read.failed_item == 0 || item < read.failed_item;
        // A read that failed after running on into the next records took
        // what stands there for values: that text is not this record's.
        const bool elsewhere = !read.ok() && read.continued_item != 0 &&
                               item >= read.continued_item;
        if (elsewhere) {
          texts.push_back("");
        } else if (i < read.items.size() &&
                   read.items[i].form == ItemSource::Form::kToken) {
          const ItemSource& s = read.items[i];
          texts.push_back(bytes.substr(s.begin, s.end - s.begin));
        } else if (read_well && i < read.items.size() &&
                   read.items[i].form != ItemSource::Form::kMissing) {
          texts.push_back(ItemValueText(q, value, k));
        } else {
          texts.push_back("");
        }
      }
    }
  }
  return shown;
}

ProjectForm FormOf(const ProjectText& text) {
  ProjectForm form;
  form.title = TitleOf(text.bytes());
  // A quantity whose record is never reached gets an entry only if a finding names it.
  for (auto& [name, texts] : ShownTexts(text)) {
    form.fields[name].texts = std::move(texts);
  }
  form.findings = CheckProject(text);
  for (const Finding& f : form.findings) {
    const bool error = f.severity == Finding::Severity::kError;
    (error ? form.error_count : form.notice_count) += 1;
    std::string message = "record " + std::to_string(f.record) + ": " + f.text;
    bool placed = false;
    // A finding that names two quantities is listed under both; names that are not quantities are
    // skipped.
    for (const std::string& name : NamesOf(f)) {
      if (FindQuantity(name) == nullptr) continue;
      FieldState& field = form.fields[name];
      (error ? field.errors : field.notices).push_back(message);
      placed = true;
    }
    if (!placed) form.general.push_back(f);
  }
  return form;
}

FormEdit EditFromForm(const ProjectText& base,
                      const std::vector<FormGroup>& schema,
                      const FormFields& form) {
  FormEdit edit;
  // The base file's shown texts, so the comparison is made against exactly what the form showed.
  const auto shown = ShownTexts(base);
  std::vector<QuantityChange> changes;
  for (const FormGroup& group : schema) {
    for (const FormField& field : group.fields) {
      const int n = field.ValueCount();
      auto found = shown.find(field.name);
      std::vector<std::string> before =
          found != shown.end() ? found->second : std::vector<std::string>();
      // Pads with empty texts, or cuts, to the field's value count, for example for a quantity the
      // file does not reach.
      before.resize(static_cast<size_t>(n));
      std::vector<std::string>& texts = edit.texts[field.name];
      std::vector<std::string> errors;
      for (int k = 0; k < n; ++k) {
        const std::string input = InputName(field, k);
        if (form.Repeated(input)) errors.push_back(input + " came twice");
        std::optional<std::string_view> sent = form.One(input);
        // An input that was not sent keeps its shown text, so it counts as unchanged.
        texts.push_back(sent ? Trimmed(*sent) : before[static_cast<size_t>(k)]);
      }
      // An unchanged field is skipped, even when the program has no quantity of that name.
      if (errors.empty() && texts == before) continue;
      const ProjectQuantity* q = FindQuantity(field.name);
      if (q == nullptr) {
        errors.push_back("this program has no quantity named " + field.name);
      }
      QuantityValue value{};
      // Reading stops at a field's first unreadable value; on a triple the reason reads "mean:
      // ..." for k=1.
      for (int k = 0; q != nullptr && errors.empty() && k < n; ++k) {
        if (std::optional<std::string> why =
                ReadValue(*q, texts[static_cast<size_t>(k)], k, value)) {
          errors.push_back(n == 3 ? std::string(kPositions[k]) + ": " + *why
                                  : *why);
        }
      }
      if (!errors.empty()) {
        edit.errors[field.name] = std::move(errors);
        continue;
      }
      // One change carries all of a field's values, including the ones that did not change.
      changes.push_back({q, value});
    }
  }
  // Counts only the fields that read, even when other fields failed.
  edit.changed = static_cast<int>(changes.size());
  // If any field failed, nothing is written and `text` stays empty.
  if (!edit.errors.empty()) return edit;
  if (changes.empty()) {
    edit.text = base.bytes();
    return edit;
  }
  std::string error;
  // On failure the editor leaves `text` empty, and `refusal` holds its reason.
  edit.text = EditProjectText(base, changes, &error);
  if (!edit.text) edit.refusal = error;
  return edit;
}

// True only when there is at least one line feed and each one follows a CR: "a\r\nb\r\n" gives
// true, while "a\nb" and "" give false.
bool UsesCrLf(std::string_view bytes) {
  size_t feeds = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    if (i == 0 || bytes[i - 1] != '\r') return false;
    ++feeds;
  }
  return feeds > 0;
}

std::string FromTextArea(std::string_view submitted, bool crlf) {
  std::string text;
  text.reserve(submitted.size());
  for (size_t i = 0; i < submitted.size(); ++i) {
    // Each CR LF becomes a bare LF, and a CR is put back before it when `crlf` is set; a lone CR
    // is kept as it is. "a\r\nb" with crlf false gives "a\nb".
    if (submitted[i] == '\r' && i + 1 < submitted.size() &&
        submitted[i + 1] == '\n') {
      continue;  // the line feed that follows stands for both
    }
    if (submitted[i] == '\n' && crlf) text += '\r';
    text += submitted[i];
  }
  return text;
}

}  // namespace kestrune::server
