#pragma once
// Every text the game shows is English in code and scenes and passes through Translate when shown.
// The phrase table holds one row per phrase in five languages; a text is translated by finding the
// row in which any of its five versions equals it, so a text already shown in one language can be
// translated again into another: that is how texts on screen follow a change of language. Until the
// phrase table is loaded, Translate returns the text unchanged.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/behaviour.hpp"

namespace dh::ui {
struct Text;
class RichText;
}  // namespace dh::ui

namespace dh::game {

// The table's columns, fixed; English also stands for every system language not listed.
enum class Language { English = 0, French = 1, Japanese = 2, Korean = 3, German = 4 };
inline constexpr int kLanguageCount = 5;

class Translator : public BehaviourOf<Translator> {
 public:
  using Callback = std::function<void()>;
  using CallbackList = std::vector<std::shared_ptr<const Callback>>;

  // The phrase file, relative to the content folder.
  std::string localizationFile = "phrases.txt";
  std::string fetchStringsToFile;  // carried; nothing reads it
  bool showDebugMessages = false;
  std::string info;  // the last summary line

  static inline int langIndex = -1;  // the current column; -1 until the first translation
  static inline Translator* Instance = nullptr;
  static inline std::vector<std::vector<std::string>> Dict;
  static inline int testIndex = 0;
  static inline bool isInitialized = false;
  // Whether the table exists (an empty file still makes one).
  static inline bool tableCreated = false;

  // Hears every text asked for that has no row while a table is loaded (the phrase check listens
  // to the whole game; empty in play).
  static inline std::function<void(std::string_view)> onMissing;

  // `langIdx` -2 means the current language.
  [[nodiscard]] static std::string Translate(std::string_view text, int langIdx = -2);
  static void ChangeLanguage(int newLangIdx);
  static void SetTestIndexLanguage() { ChangeLanguage(testIndex); }
  // Replaces the widget's text by its translation into the current language.
  static void TryTranslateText(ui::Text* text);

  // Run after every change of language. Each change of the list replaces it in one swap, so a
  // callback may subscribe or unsubscribe others while the list runs.
  [[nodiscard]] static std::size_t subscribeLanguageChange(Callback callback);
  static void unsubscribeLanguageChange(std::size_t id);
  // Run after the table is loaded.
  [[nodiscard]] static std::size_t subscribeInitialized(Callback callback);
  static void unsubscribeInitialized(std::size_t id);

  // Builds the table from the phrase file's text (the first line is the header). A line with fewer
  // than five fields is reported once with its line number and skipped. `label` names the file in
  // messages. Does nothing when already initialised.
  static void InitializeFromText(std::string_view text, std::string_view label = "phrases");
  // Back to no table, no language, no callbacks (tests, a new run).
  static void Reset();
  // The column of a system language name ("fr", "fr-FR", "fr_FR.UTF-8"); 0 for any other.
  [[nodiscard]] static int languageIndexOf(std::string_view systemLanguage);
  // The environment's language: LC_ALL, LC_MESSAGES or LANG, the first that is set ("" for none).
  [[nodiscard]] static std::string systemLanguage();
  // The system language's column.
  [[nodiscard]] static int systemLanguageIndex();

  Translator() = default;
  Translator(const Translator&) = default;
  ~Translator() override {
    if (Instance == this) Instance = nullptr;
  }
  void awake() override;
  void start() override;
  void onDestroy() override;
  // Loads the phrase file named by `localizationFile` (once per run).
  void Initialize();

 private:
  static void logSummary(Translator* self);
};

// A callback run after every change of language while the handle lives; screens that build texts
// in code hold one to rebuild them. Not copied: a copied behaviour subscribes again when bound.
class LanguageSubscription {
 public:
  LanguageSubscription() = default;
  LanguageSubscription(const LanguageSubscription&) {}
  LanguageSubscription& operator=(const LanguageSubscription&) { return *this; }
  ~LanguageSubscription() { dispose(); }
  void reset(Translator::Callback callback) {
    dispose();
    id_ = Translator::subscribeLanguageChange(std::move(callback));
  }
  void dispose() {
    if (id_ != 0) Translator::unsubscribeLanguageChange(id_);
    id_ = 0;
  }

 private:
  std::size_t id_ = 0;
};

// On a text widget: translates it when its object starts and again after every change of language.
class LocalizedText : public BehaviourOf<LocalizedText> {
 public:
  ui::Text* text = nullptr;
  ui::RichText* richText = nullptr;

  LocalizedText() = default;
  LocalizedText(const LocalizedText& other)
      : BehaviourOf<LocalizedText>(other), text(other.text), richText(other.richText) {}
  ~LocalizedText() override;

  void start() override;
  void onDestroy() override;
  void Refresh();

 private:
  std::size_t subscription_ = 0;
};

// Holds the list of the texts the game shows, for the people who write the phrase file.
class StringsFinder : public BehaviourOf<StringsFinder> {
 public:
  static inline StringsFinder* instanse = nullptr;
  std::string fetchStringsToFile;
  std::vector<std::string> stringsInGame;

  void awake() override {
    if (instanse == nullptr) instanse = this;
  }
  void onDestroy() override {
    if (instanse == this) instanse = nullptr;
  }
};

}  // namespace dh::game
