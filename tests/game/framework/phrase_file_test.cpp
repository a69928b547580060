// The game's phrase file against the game's content and code: every row complete, every text the
// scenes show and every literal the code translates has a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "game/framework/translator.hpp"

namespace dh::game {
namespace {

namespace fs = std::filesystem;
const fs::path kSource = DEEPHAUL_SOURCE_DIR;

std::string readAll(const fs::path& file) {
  // Binary mode keeps carriage returns, which the line feed check below has to see. A file that
  // cannot be opened reads as an empty text without an error, so the tests guard against empty
  // input themselves.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Splits the phrase file without the translator's help, so the tests judge the content apart from
// the code that loads it. Fields are kept exactly as written, empty ones included, so that the row
// test can report them.
struct PhraseFile {
  std::vector<std::vector<std::string>> rows;
  std::set<std::string> versions;  // every field of every row
  PhraseFile() {
    const std::string text = readAll(kSource / "content/phrases.txt");
    std::size_t start = text.find('\n') + 1;  // after the header
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      // The last line may lack its line feed; it then ends with the text.
      if (end == std::string::npos) end = text.size();
      if (text[start] == '#') {  // a heading line between blocks of rows
        start = end + 1;
        continue;
      }
      std::vector<std::string> row;
      std::size_t f = start;
      while (true) {
        const std::size_t tilde = text.find('~', f);
        // The search for a tilde runs on past the line, so one found beyond the end belongs to a
        // later row, and the current field is the last. With "a~b" the first pass stores "a" and
        // moves f behind the tilde, the second stores "b" and leaves the loop.
        if (tilde == std::string::npos || tilde > end) {
          row.push_back(text.substr(f, end - f));
          break;
        }
        row.push_back(text.substr(f, tilde - f));
        f = tilde + 1;
      }
      for (const std::string& v : row) versions.insert(v);
      rows.push_back(std::move(row));
      start = end + 1;
    }
  }
  // Matches a whole field exactly, case and spaces included, and in any column: a text that stands
  // only in a translated column counts as present too.
  [[nodiscard]] bool has(const std::string& text) const { return versions.count(text) > 0; }
};

TEST(PhraseFile, EveryRowHasFiveNonEmptyVersionsAndTheFileLoadsWithoutComplaint) {
  const PhraseFile phrases;
  // A missing or badly split file would give few rows or none, and the loop below would then pass
  // without checking much.
  ASSERT_GT(phrases.rows.size(), 50u);
  const std::string text = readAll(kSource / "content/phrases.txt");
  EXPECT_EQ(text.find('\r'), std::string::npos) << "line feeds only";
  EXPECT_EQ(text.find("\n\n"), std::string::npos) << "no empty line";
  std::set<std::string> english;
  for (std::size_t i = 0; i < phrases.rows.size(); ++i) {
    const auto& row = phrases.rows[i];
    const std::size_t line = i + 2;
    ASSERT_EQ(row.size(), 5u) << "line " << line;
    for (const std::string& v : row) EXPECT_FALSE(v.empty()) << "line " << line;
    // The first column must be unique, and insert reports a repeat through its second member.
    EXPECT_TRUE(english.insert(row[0]).second) << "line " << line << ": \"" << row[0] << "\" twice";
  }
  // The translator's state is static, so it is cleared before loading, to count only this text's
  // entries, and again afterwards for the tests that follow.
  Translator::Reset();
  log::Capture capture;
  Translator::InitializeFromText(text, "content/phrases.txt");
  EXPECT_EQ(capture.count(log::Level::error), 0u);
  // Equal counts show that loading neither dropped a row nor merged two.
  EXPECT_EQ(Translator::Dict.size(), phrases.rows.size());
  Translator::Reset();
}

// The widget texts of a scene file, with the path of their object and whether it is localised.
struct SceneText {
  std::string file;
  std::string object;
  std::string text;
  bool localized = false;
};

// Walks the object tree depth first and appends one entry for each object with a non-empty widget
// text. Anything but an array is ignored, so callers need not check the node's type. Paths start
// with a slash, as the top level's parent is empty, and a nameless object appears as "?".
void collect(const nlohmann::json& objects, const std::string& file, const std::string& parent,
             std::vector<SceneText>& out) {
  if (!objects.is_array()) return;
  for (const nlohmann::json& o : objects) {
    const std::string path = parent + "/" + o.value("name", std::string("?"));
    // Text and flag are gathered over all components before the entry is stored, because
    // LocalizedText may stand before or after the Widget. The flag starts afresh for each object
    // and is not handed down to children.
    bool localized = false;
    std::string text;
    if (o.contains("components"))
      for (const nlohmann::json& c : o["components"]) {
        const std::string type = c.value("type", std::string());
        if (type == "LocalizedText") localized = true;
        if (type == "Widget" && c.contains("text") && c["text"].is_string())
          text = c["text"].get<std::string>();
      }
    if (!text.empty()) out.push_back({file, path, text, localized});
    if (o.contains("children")) collect(o["children"], file, path, out);
  }
}

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as letters, so Korean or
// Japanese text is recognised. The loop variable is unsigned because isalpha is undefined for
// negative values.
bool hasLetters(const std::string& text) {
  for (unsigned char c : text)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}
// One digit or colour tag is enough: "Level 3" counts as composed.
bool composed(const std::string& text) {
  // Amounts and counters that the game's code writes over the scene's sample.
  return text.find("<color") != std::string::npos ||
         std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

TEST(PhraseFile, EveryTextTheScenesShowHasARow) {
  const PhraseFile phrases;
  std::vector<SceneText> texts;
  // Reads only the files directly in content; the name test further down also enters its
  // subdirectories.
  for (const auto& entry : fs::directory_iterator(kSource / "content")) {
    if (entry.path().extension() != ".json") continue;
    const nlohmann::json scene = nlohmann::json::parse(readAll(entry.path()));
    const std::string file = entry.path().filename().string();
    if (scene.contains("objects")) collect(scene["objects"], file, "", texts);
    if (scene.contains("templates")) collect(scene["templates"], file, "", texts);
  }
  ASSERT_FALSE(texts.empty());
  int localized = 0;
  for (const SceneText& t : texts) {
    localized += t.localized ? 1 : 0;
    // A localised text needs a row whatever it contains. Any other text needs one only if it has
    // letters and is not composed, so a plain "12/50" is passed over.
    if (t.localized) {
      EXPECT_TRUE(phrases.has(t.text)) << t.file << ": " << t.object << ": \"" << t.text << "\" has no row";
    } else if (hasLetters(t.text) && !composed(t.text)) {
      EXPECT_TRUE(phrases.has(t.text))
          << t.file << ": " << t.object << ": \"" << t.text << "\" has no row (shown as it stands)";
    }
  }
  EXPECT_GT(localized, 5) << "the settings screen's texts are localised";
}

// The string literals passed straight to Translate( in a source text.
std::vector<std::string> translatedLiterals(const std::string& code) {
  std::vector<std::string> out;
  const std::string call = "Translate(";
  for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
    std::size_t i = at + call.size();
    while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
    if (i >= code.size() || code[i] != '"') continue;
    std::string text;
    for (++i; i < code.size() && code[i] != '"'; ++i) {
      // Steps over the backslash so that an escaped quote becomes part of the text instead of
      // ending it.
      if (code[i] == '\\' && i + 1 < code.size()) ++i;
      text += code[i];
    }
    out.push_back(text);
  }
  return out;
}

TEST(PhraseFile, EveryLiteralTheCodeTranslatesHasARow) {
  const PhraseFile phrases;
  int literals = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".hpp") continue;
    const std::string code = readAll(entry.path());
    for (const std::string& text : translatedLiterals(code)) {
      ++literals;
      EXPECT_TRUE(phrases.has(text)) << entry.path().lexically_relative(kSource).string() << ": \"" << text
                                     << "\" has no row";
    }
  }
  static_cast<void>(literals);  // none is fine: the texts may all come from scenes
}


// The translator finds a text in any column: a version shared by two rows sends a label switched to
// another language back through the wrong row ("Argent" as Money and as Silver read "Geld" in German).
TEST(PhraseFile, NoVersionIsSharedByTwoRowsInOneColumn) {
  const PhraseFile phrases;
  for (std::size_t column = 0; column < 5; ++column) {
    // A fresh map for each column allows one spelling to serve in several columns, as when a word
    // is the same in two languages. Only a repeat within one column fails.
    std::map<std::string, std::size_t> firstLine;
    for (std::size_t i = 0; i < phrases.rows.size(); ++i) {
      // A short row is reported by the row test; here it is skipped to keep the index in range.
      if (phrases.rows[i].size() <= column) continue;
      const std::string& v = phrases.rows[i][column];
      // emplace leaves an existing entry alone, so the message names the first row that used the
      // version.
      const auto [at, fresh] = firstLine.emplace(v, i + 2);
      EXPECT_TRUE(fresh) << "column " << column + 1 << ": \"" << v << "\" on lines " << at->second << " and "
                         << i + 2;
    }
  }
}

// The shown names that content gives to code: fish names, the attributes' and the stats' names.
void collectShownNames(const nlohmann::json& node, const std::string& file, std::vector<SceneText>& out) {
  // Searches objects and arrays at any depth; other values end the recursion. The entry's object
  // field holds the JSON key here, not a scene path.
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
      if (key == "fishName" && value.is_string()) out.push_back({file, key, value.get<std::string>(), true});
      if ((key == "icons" || key == "labels") && value.is_array())
        for (const nlohmann::json& entry : value)
          if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
            out.push_back({file, key, entry["name"].get<std::string>(), true});
      // Descends into every value, including the lists just read, so names nested deeper inside
      // them are found as well.
      collectShownNames(value, file, out);
    }
  } else if (node.is_array()) {
    for (const nlohmann::json& v : node) collectShownNames(v, file, out);
  }
}

TEST(PhraseFile, EveryNameTheContentGivesTheScreensHasARow) {
  const PhraseFile phrases;
  std::vector<SceneText> names;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "content")) {
    if (entry.path().extension() != ".json") continue;
    collectShownNames(nlohmann::json::parse(readAll(entry.path())),
                      entry.path().lexically_relative(kSource).string(), names);
  }
  // Guards against a renamed key: without names the loop below would pass without checking
  // anything.
  ASSERT_GT(names.size(), 20u) << "the fish, attribute and stat names are found";
  for (const SceneText& n : names)
    EXPECT_TRUE(phrases.has(n.text)) << n.file << ": " << n.object << ": \"" << n.text << "\" has no row";
}

}  // namespace
}  // namespace dh::game
