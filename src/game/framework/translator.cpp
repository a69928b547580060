/*
 * Loads the phrase table once and translates by searching it for the row that holds a text. The
 * table, the current column and the two callback lists are static, so every Translator and
 * LocalizedText works on the same state. Translator's awake loads the file, InitializeFromText
 * fills the rows and then runs the initialized callbacks. ChangeLanguage stores the new column
 * first and runs the language callbacks after it; through these each started LocalizedText
 * translates its widget again. Callback lists are never edited in place but copied, changed and
 * swapped in.
 */
#include "game/framework/translator.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/text.hpp"

namespace dh::game {

namespace {

struct CallbackEntry {
  std::size_t id = 0;
  std::shared_ptr<const Translator::Callback> callback;
};
using CallbackTable = std::vector<CallbackEntry>;

// Ids start at 1 because LocalizedText and LanguageSubscription keep 0 for "not subscribed". Both
// lists draw from the one counter, so an id is never given out twice, not even across lists.
struct CallbackLists {
  std::shared_ptr<const CallbackTable> languageChange = std::make_shared<CallbackTable>();
  std::shared_ptr<const CallbackTable> initialized = std::make_shared<CallbackTable>();
  std::size_t nextId = 1;
};

// Built on the first call, so subscribing works even while other static objects are still being
// constructed.
CallbackLists& lists() {
  static CallbackLists l;
  return l;
}

// The new entry goes into a copy. A run in progress holds the old table through its own shared
// pointer, so the swap cannot invalidate its iteration.
std::size_t addTo(std::shared_ptr<const CallbackTable>& table, Translator::Callback callback) {
  auto grown = std::make_shared<CallbackTable>(*table);
  const std::size_t id = lists().nextId++;
  grown->push_back({id, std::make_shared<const Translator::Callback>(std::move(callback))});
  table = std::move(grown);
  return id;
}

// An unknown id removes nothing, so unsubscribing twice or after Reset is harmless.
void removeFrom(std::shared_ptr<const CallbackTable>& table, std::size_t id) {
  auto shrunk = std::make_shared<CallbackTable>(*table);
  std::erase_if(*shrunk, [id](const CallbackEntry& e) { return e.id == id; });
  table = std::move(shrunk);
}

void runAll(const std::shared_ptr<const CallbackTable>& table) {
  // The list as it stands now: a callback that changes it changes the next run.
  const std::shared_ptr<const CallbackTable> snapshot = table;
  for (const CallbackEntry& e : *snapshot) (*e.callback)();
}

// Gives one field more than there are separators: "a~~b" yields "a", "" and "b", and an empty line
// yields one empty field.
std::vector<std::string> splitFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find('~', start);
    fields.emplace_back(
        line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

// A row takes exactly one line of the phrase file, so a line break inside a phrase is written
// there as '^' and put back here.
std::string withLineBreaks(const std::string& field) {
  std::string out = field;
  std::replace(out.begin(), out.end(), '^', '\n');
  return out;
}

// Used for the log summary only. A language without a column shows its raw environment value, for
// example "es_ES.UTF-8"; an unset one, "C" and "POSIX" count as English.
std::string systemLanguageName() {
  switch (Translator::systemLanguageIndex()) {
    case 1:
      return "French";
    case 2:
      return "Japanese";
    case 3:
      return "Korean";
    case 4:
      return "German";
    default:
      break;
  }
  const std::string culture = Translator::systemLanguage();
  return culture.empty() || culture == "C" || culture == "POSIX" ? "English" : culture;
}

}  // namespace

// Takes the leading letters in lower case and stops at the first other character: "de_DE.UTF-8"
// gives "de" and so 4. The whole run of letters must match, so "deu" gives 0. The casts matter
// because isalpha and tolower are undefined for negative char values.
int Translator::languageIndexOf(std::string_view systemLanguage) {
  std::string code;
  for (char c : systemLanguage) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (code == "fr") return 1;
  if (code == "ja") return 2;
  if (code == "ko") return 3;
  if (code == "de") return 4;
  return 0;
}

std::string Translator::systemLanguage() {
  // The language of messages, as the environment gives it: LC_ALL, then LC_MESSAGES, then LANG.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  return {};
}

int Translator::systemLanguageIndex() {
  return languageIndexOf(systemLanguage());
}

std::string Translator::Translate(std::string_view text, int langIdx) {
  if (!tableCreated) return std::string(text);
  // The system language is looked up only once a table exists, and then stays until ChangeLanguage
  // or Reset.
  if (langIndex == -1) langIndex = systemLanguageIndex();
  if (langIdx == -2) langIdx = langIndex;
  // ChangeLanguage accepts any number, so a column outside 0 to 4 has to be caught here; the text
  // then comes back unchanged.
  if (langIdx < 0 || langIdx >= kLanguageCount) return std::string(text);
  // The first matching row wins, so a phrase that appears in two rows gets the translation of the
  // earlier one. Indexing without a check relies on InitializeFromText keeping only rows with at
  // least kLanguageCount fields.
  for (const std::vector<std::string>& row : Dict) {
    for (int column = 0; column < kLanguageCount; ++column) {
      if (row[static_cast<std::size_t>(column)] == text)
        return withLineBreaks(row[static_cast<std::size_t>(langIdx)]);
    }
  }
  if (onMissing) onMissing(text);
  return std::string(text);
}

void Translator::ChangeLanguage(int newLangIdx) {
  // Must come before the callbacks, since they call Translate, which reads langIndex. Passing -1
  // makes the next translation pick the system language again.
  langIndex = newLangIdx;
  runAll(lists().languageChange);
  logSummary(Instance);
}

void Translator::TryTranslateText(ui::Text* text) {
  if (text == nullptr) return;
  text->text = Translate(text->text);
}

std::size_t Translator::subscribeLanguageChange(Callback callback) {
  return addTo(lists().languageChange, std::move(callback));
}
void Translator::unsubscribeLanguageChange(std::size_t id) {
  removeFrom(lists().languageChange, id);
}
std::size_t Translator::subscribeInitialized(Callback callback) {
  return addTo(lists().initialized, std::move(callback));
}
void Translator::unsubscribeInitialized(std::size_t id) {
  removeFrom(lists().initialized, id);
}

void Translator::InitializeFromText(std::string_view text, std::string_view label) {
  if (isInitialized) return;
  // Set before any parsing, so a callback run at the end that calls Initialize again returns at
  // once.
  isInitialized = true;
  Dict.clear();
  tableCreated = true;
  std::size_t start = 0;
  int lineNumber = 0;
  // The bound includes text.size() so that text ending in a line break yields one last empty line,
  // which is dropped without an error. An empty line further up has one field and is reported.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++lineNumber;
    if (lineNumber == 1) {
      for (const std::string& field : splitFields(line)) log::debug(field);
    } else if (line.starts_with('#')) {
      // A heading between the blocks of rows (each area of the game keeps its rows together).
    } else if (!(end == std::string_view::npos && line.empty())) {
      // The format allows no short line; one that slips in would make every later lookup read past
      // its fields, so it is left out and named once.
      std::vector<std::string> fields = splitFields(line);
      if (fields.size() < static_cast<std::size_t>(kLanguageCount)) {
        log::error("{}:{}: a phrase needs {} fields separated by \"~\", this line has {}; skipped", label,
                   lineNumber, kLanguageCount, fields.size());
      } else {
        Dict.push_back(std::move(fields));
      }
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  runAll(lists().initialized);
}

// nextId keeps counting on purpose of uniqueness: an id held from before the reset can never match
// a callback added later. onMissing also stays as it is.
void Translator::Reset() {
  langIndex = -1;
  Instance = nullptr;
  Dict.clear();
  testIndex = 0;
  isInitialized = false;
  tableCreated = false;
  lists().languageChange = std::make_shared<CallbackTable>();
  lists().initialized = std::make_shared<CallbackTable>();
}

// Names the system language next to the index of the current column, so the two can differ after
// ChangeLanguage. The index is -1 while nothing has been translated yet. The line count covers the
// stored rows, without header, headings and skipped lines.
void Translator::logSummary(Translator* self) {
  const int index = langIndex;
  const std::string summary = systemLanguageName() + "; Index: " + std::to_string(index) +
                              "; Lines in localization file: " + std::to_string(Dict.size());
  if (self != nullptr) self->info = summary;
  log::message("<color=#f4436d>Localization System: <b>" + summary + "</b></color>");
}

void Translator::Initialize() {
  if (isInitialized) return;
  std::filesystem::path file = localizationFile;
  // "x.json" is a dummy name: only the folder it resolves to is used, as the base for the relative
  // phrase file.
  if (const SceneManager* scenes = graph().sceneManager(); scenes != nullptr && file.is_relative())
    file = scenes->resolve("x.json").parent_path() / file;
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) {
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  } else {
    log::error("Translator: cannot read the phrase file {}; texts stay in English", file.string());
  }
  // Runs even when the file could not be read. The empty text still marks the table as created and
  // runs the initialized callbacks, so there is no second attempt before Reset.
  InitializeFromText(text, file.string());
  if (showDebugMessages) {
    log::message("<color=#f4436d>Localization System: <b>Inited</b></color>");
    logSummary(this);
  }
}

// The first Translator to wake becomes Instance; later ones leave it alone, and their Initialize
// returns early.
void Translator::awake() {
  if (Instance == nullptr) Instance = this;
  Initialize();
}

void Translator::start() {
  Initialize();
}

void Translator::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

LocalizedText::~LocalizedText() {
  if (subscription_ != 0) Translator::unsubscribeLanguageChange(subscription_);
}

void LocalizedText::start() {
  if (subscription_ == 0) subscription_ = Translator::subscribeLanguageChange([this] { Refresh(); });
  Refresh();
}

// Clearing the id keeps the destructor from unsubscribing again and lets a later start subscribe
// anew.
void LocalizedText::onDestroy() {
  if (subscription_ != 0) Translator::unsubscribeLanguageChange(subscription_);
  subscription_ = 0;
}

// Feeds the shown text back into Translate, which finds its row by whichever language it is in.
// When both widgets are set, only the plain text is translated.
void LocalizedText::Refresh() {
  if (text != nullptr) {
    text->text = Translator::Translate(text->text);
  } else if (richText != nullptr) {
    richText->setText(Translator::Translate(richText->text));
  }
}

}  // namespace dh::game
