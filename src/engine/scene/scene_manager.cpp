/*
 * Turns scene JSON into live objects, globals and systems, either at once or spread over frames.
 * SceneManager resolves a path, gives each file its own SceneBuild, and drives it through parse(),
 * work() until that returns true, and activate(), in that order. Parsing checks the file-level
 * keys and queues every object node. Work then makes three passes over the queue, creating
 * objects, filling parts and filling behaviours, before validating the result. The build passes
 * itself to the field readers as their ReadContext, so its record of the current object, component
 * and field feeds both reference lookup and error messages. Until activation the build owns what
 * it made, and an error or its destruction discards everything.
 */
#include "engine/scene/scene_manager.hpp"

#include <fstream>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "ecs/system_registry.hpp"
#include "ecs/world.hpp"
#include "engine/core/json.hpp"
#include "engine/scene/scene_compose.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"

namespace dh {

using Json = nlohmann::json;

// One file on its way into the scene: parsed, then built object by object into staged objects that
// nothing else sees, then brought to life in one step, or thrown away whole.
class SceneBuild final : public ReadContext {
 public:
  SceneBuild(SceneGraph& graph, ecs::World* world, std::string label, std::filesystem::path file)
      : graph_(graph), world_(world), label_(std::move(label)), file_(std::move(file)) {}
  // Has no effect once activate() has cleared staged_, so a build can be destroyed after success
  // or failure alike.
  ~SceneBuild() override { rollback(); }

  // Reads the text (from the file when empty) and checks the file-level keys.
  void parse(std::string text);
  // Does up to `budget` units of work; returns whether everything is built and validated.
  bool work(std::size_t budget);
  // Parsing counts as one unit and each object as three, one per pass. With 4 objects the total is
  // 13: 1/13 after parse(), 5/13 once all four are built, 13/13 after the behaviour pass.
  // Validation is not counted.
  [[nodiscard]] float fraction() const {
    std::size_t total = 1 + 3 * items_.size();
    return static_cast<float>(done_) / static_cast<float>(total);
  }
  // Brings the scene to life and gives up ownership of what it built.
  std::unique_ptr<LoadedScene> activate();
  void rollback();

  [[noreturn]] void fail(std::string_view what) const override;
  [[nodiscard]] SceneObject* resolveObject(std::string_view path) const override;
  [[nodiscard]] SceneObject* resolveTemplate(std::string_view name) const override;
  [[nodiscard]] ecs::GlobalBase* resolveGlobal(std::string_view nameOrId) const override;
  [[nodiscard]] const SceneTypes& types() const override { return graph_.types(); }
  // Builds a dotted path in one string: "globals", "[2]" and "id" become "globals[2].id", since an
  // index or a leading dot gets no separator. The stack keeps the length to return to, taken after
  // the dot was added. Each push needs a matching popField(), except when fail() ends the build.
  void pushField(std::string name) override {
    if (!fields_.empty() && !name.empty() && name[0] != '[' && name[0] != '.') fields_.push_back('.');
    fieldStack_.push_back(fields_.size());
    fields_ += name;
  }
  // The saved length includes any separator that was added for the popped name, so that dot has to
  // go too; otherwise the next push would write a second one.
  void popField() override {
    fields_.resize(fieldStack_.back());
    if (!fields_.empty() && fields_.back() == '.') fields_.pop_back();
    fieldStack_.pop_back();
  }

  // The file's "scene" value, or the file name without its extension when that key is absent.
  [[nodiscard]] const std::string& sceneName() const { return sceneName_; }

 private:
  struct Component {
    // Points into doc_ or included_, as Item::node does, and is not a copy.
    const Json* node;
    const SceneType* type;
    // The address was taken from the base pointer, so it must be cast back to that same base
    // before any cast to a derived type.
    void* object;  // Part* or Behaviour*, as void*
    std::size_t index;
  };
  struct Item {
    const Json* node;
    // Null for root objects and for template roots.
    Item* parent;
    Item* templateRoot;                 // the root of the template this object belongs to, if any
    const std::string* file = nullptr;  // an included template file; else this file
    // Null until build() reaches this item; the two later passes rely on it being set.
    SceneObject* object = nullptr;
    std::vector<Component> components;
  };

  bool workSteps(std::size_t budget);
  void queue(const Json& node, Item* parent, Item* templateRoot, const std::string* file = nullptr);
  void build(Item& item);
  // Fills only the components of the given kind, so that the two kinds can be read in separate
  // passes.
  void readComponents(Item& item, SceneType::Kind kind);
  void declareGlobals(const Json& list);
  void readSystemList(const Json& list, const char* key, std::vector<std::string>& out, bool initializers);
  // Moves the error position to another object, or to the file itself when null. Clearing the
  // field stack as well keeps a path from the previous position out of later messages.
  void at(Item* item) {
    current_ = item;
    fields_.clear();
    fieldStack_.clear();
    component_.clear();
  }
  [[nodiscard]] std::string currentPath() const;

  SceneGraph& graph_;
  // May be null; globals are then neither looked up in a world nor added to one, and the system
  // lists are checked but not applied.
  ecs::World* world_;
  std::string label_;
  std::filesystem::path file_;
  std::string sceneName_;
  // The items hold pointers to nodes inside this document and inside included_, so neither may be
  // changed after parse() has queued them.
  Json doc_;
  std::vector<IncludedTemplates> included_;
  // Held through pointers so that growth of the vector leaves the Item addresses used as parent
  // and templateRoot valid.
  std::vector<std::unique_ptr<Item>> items_;  // depth first, parents before children
  std::vector<SceneObject*> roots_;
  std::vector<SceneObject*> templates_;
  // The names taken among the children of each built object (and among the roots and the templates,
  // under the two markers below), so that telling siblings apart costs one lookup per object.
  struct NameHash {
    // A collision only costs time, because the set still compares the whole pair.
    std::size_t operator()(const std::pair<const void*, std::string>& k) const {
      return std::hash<const void*>()(k.first) ^ (std::hash<std::string>()(k.second) * 31u);
    }
  };
  std::unordered_set<std::pair<const void*, std::string>, NameHash> siblingNames_;
  // Only the addresses matter: they stand in for a parent where there is none, so a root and a
  // template may share a name.
  const char rootsMarker_ = 0, templatesMarker_ = 0;
  struct DeclaredGlobal {
    std::unique_ptr<ecs::GlobalBase> owned;  // null when the world already had it
    ecs::GlobalBase* global;
  };
  std::vector<DeclaredGlobal> globals_;
  // Collected while parsing and applied in activate(), so a file that fails leaves the world's
  // systems as they were.
  std::vector<std::string> systems_, lateSystems_, initializers_;
  std::size_t done_ = 0;
  // Phase 0 creates objects, 1 reads parts, 2 reads behaviours, 3 means validation is due and 4
  // that it is done. The cursor is the next item within the current pass.
  std::size_t phase_ = 0, cursor_ = 0;
  // True while this build is responsible for discarding its objects; cleared by activate() or
  // rollback(), whichever comes first.
  bool staged_ = true;

  Item* current_ = nullptr;
  std::string component_;
  std::string fields_;
  std::vector<std::size_t> fieldStack_;
};

// Reads names from the JSON rather than from the built objects, so it also works for an object
// that failed before it was created. A node without a usable name shows as "?", as in "House/?".
std::string SceneBuild::currentPath() const {
  if (current_ == nullptr) return {};
  std::string path;
  for (const Item* i = current_; i != nullptr; i = i->parent) {
    std::string n = "?";
    if (i->node->is_object())
      if (auto it = i->node->find("name"); it != i->node->end() && it->is_string())
        n = it->get<std::string>();
    path = path.empty() ? n : n + "/" + path;
  }
  return path;
}

// Joins whatever position is known into one message, for example: level.json: object "House/Door",
// field "layer": a layer is 0 to 31. Parts that are not set are left out, and the last comma
// becomes a colon when no field follows. An object from an included file is reported under that
// file's label.
void SceneBuild::fail(std::string_view what) const {
  std::string path = currentPath();
  const std::string& label = current_ != nullptr && current_->file != nullptr ? *current_->file : label_;
  std::string message = label + ":";
  if (current_ != nullptr)
    message +=
        std::string(current_->templateRoot != nullptr ? " template object \"" : " object \"") + path + "\",";
  if (!component_.empty()) message += " component \"" + component_ + "\",";
  if (!fields_.empty())
    message += " field \"" + fields_ + "\":";
  else if (message.back() == ',')
    message.back() = ':';
  message += " " + std::string(what);
  throw SceneLoadError(message, label, path, fields_);
}

void SceneBuild::parse(std::string text) {
  at(nullptr);
  if (text.empty()) {
    std::error_code ec;
    // On some platforms a folder opens like a file and only the read fails, so it is checked first
    // to give a clear message.
    if (std::filesystem::is_directory(file_, ec)) fail("is a folder, not a scene file");
    std::ifstream in(file_, std::ios::binary);
    if (!in) fail("cannot open the file");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) fail("cannot read the file");
    text = buffer.str();
  }
  try {
    doc_ = dh::json::parse(text, {});
  } catch (const dh::json::ParseError& e) {
    fail(e.reason());
  }
  if (!doc_.is_object())
    fail("expected an object with \"objects\" at the top, found " + fields::describe(doc_));
  // The default name, which a "scene" key may replace below: "levels/intro.json" gives "intro".
  sceneName_ = file_.stem().string();
  // Included template files are read and objects built from templates are built out first.
  included_ = composeScene(doc_, label_, file_.parent_path());
  // Object nodes get only a list check here; their contents are checked in build(), where errors
  // can name the object.
  for (const auto& [key, value] : doc_.items()) {
    pushField(key);
    if (key == "//" || key == "include") {
      // a note; the included files are read above
    } else if (key == "scene") {
      if (!value.is_string() || value.get<std::string>().empty())
        fields::expected(*this, "a scene name", value);
      sceneName_ = value.get<std::string>();
    } else if (key == "objects" || key == "templates") {
      if (!value.is_array()) fields::expected(*this, "a list of objects", value);
    } else if (key == "globals") {
      declareGlobals(value);
    } else if (key == "systems") {
      readSystemList(value, "systems", systems_, false);
    } else if (key == "lateSystems") {
      readSystemList(value, "lateSystems", lateSystems_, false);
    } else if (key == "initializers") {
      readSystemList(value, "initializers", initializers_, true);
    } else {
      fail(
          "unknown key (expected scene, include, globals, systems, lateSystems, initializers, objects, "
          "templates, //)");
    }
    popField();
  }
  // The contains() test matters because operator[] on a non-const document would insert a null
  // entry for a missing key.
  if (doc_.contains("objects"))
    for (const Json& node : doc_["objects"]) queue(node, nullptr, nullptr);
  if (doc_.contains("templates"))
    for (const Json& node : doc_["templates"]) queue(node, nullptr, reinterpret_cast<Item*>(1));
  // The label's address stays good because included_ is a member and is not touched again; fail()
  // reads it through Item::file.
  for (const IncludedTemplates& f : included_)
    for (const Json& node : f.templates) queue(node, nullptr, reinterpret_cast<Item*>(1), &f.label);
  // Parsing is the first unit that fraction() counts.
  done_ = 1;
}

// Adds the node and then its children recursively, so a parent always has a lower index and is
// built before its children ask for its transform. Malformed nodes are queued too, and a
// "children" value that is not a list is not followed; build() rejects both with the object's path
// in the message.
void SceneBuild::queue(const Json& node, Item* parent, Item* templateRoot, const std::string* file) {
  auto item = std::make_unique<Item>();
  Item* self = item.get();
  item->node = &node;
  item->parent = parent;
  item->file = file;
  // A marker of 1 means "this is a template root": it becomes its own template root.
  item->templateRoot = templateRoot == reinterpret_cast<Item*>(1) ? self : templateRoot;
  items_.push_back(std::move(item));
  if (node.is_object())
    if (auto it = node.find("children"); it != node.end() && it->is_array())
      for (const Json& child : *it) queue(child, self, self->templateRoot, file);
}

// Checks each name against the registry during parsing, so a misspelt system fails the load before
// any object is made. Initializers are looked up in the same registry as systems; the flag only
// changes the wording of the error.
void SceneBuild::readSystemList(const Json& list, const char*, std::vector<std::string>& out,
                                bool initializers) {
  if (!list.is_array()) fields::expected(*this, "a list of names", list);
  for (std::size_t i = 0; i < list.size(); ++i) {
    pushField("[" + std::to_string(i) + "]");
    if (!list[i].is_string()) fields::expected(*this, "a name", list[i]);
    std::string name = list[i].get<std::string>();
    if (!ecs::SystemRegistry::contains(name))
      fail("no " + std::string(initializers ? "initializer" : "system") + " named \"" + name + "\"");
    out.push_back(std::move(name));
    popField();
  }
}

// Makes or finds each global before any object exists, so that component fields can refer to it
// through resolveGlobal(). New globals stay owned by this build until activate().
void SceneBuild::declareGlobals(const Json& list) {
  if (!list.is_array()) fields::expected(*this, "a list of globals", list);
  for (std::size_t i = 0; i < list.size(); ++i) {
    pushField("[" + std::to_string(i) + "]");
    const Json& g = list[i];
    if (!g.is_object()) fields::expected(*this, "an object with name, id and type", g);
    std::string name, id, type;
    bool saved = false;
    // Only remembered here, because the value can be read only once the type is known and keys may
    // come in any order.
    const Json* value = nullptr;
    for (const auto& [key, v] : g.items()) {
      pushField(key);
      if (key == "name")
        readValue(v, name, *this);
      else if (key == "id") {
        readValue(v, id, *this);
        if (!ecs::isGlobalIdentifier(id)) fail("expected 32 hexadecimal digits, found \"" + id + "\"");
        // Ids are compared in lower case, and resolveGlobal() lowers its argument in the same way.
        for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (key == "type")
        readValue(v, type, *this);
      else if (key == "saved")
        readValue(v, saved, *this);
      else if (key == "value")
        value = &v;
      else
        fail("unknown key of a global (expected name, id, type, value, saved)");
      popField();
    }
    if (name.empty()) fail("a global needs a \"name\"");
    const SceneTypes::GlobalType* kind = types().globalType(type);
    if (kind == nullptr) {
      pushField("type");
      fail("unknown kind of global \"" + type + "\"");
    }
    if (saved && id.empty()) {
      pushField("saved");
      fail("a saved global needs an \"id\"");
    }
    // Compares only with globals from this file. The field reported is the one that clashed: "id"
    // when the ids are equal, otherwise "name".
    for (const DeclaredGlobal& d : globals_)
      if ((!id.empty() && d.global->identifier() == id) || d.global->name() == name) {
        pushField(id.empty() || d.global->identifier() != id ? "name" : "id");
        fail("global \"" + name + "\" is declared twice");
      }
    // Only an id can match a global already in the world; one declared without an id is made new.
    ecs::GlobalBase* existing = world_ != nullptr && !id.empty() ? world_->globals().find(id) : nullptr;
    if (existing != nullptr) {
      // References in this file expect the declared kind, so a global shared by id must be exactly
      // that type. When it is, it is used as it stands and the file's "value" is not applied.
      if (std::type_index(typeid(*existing)) != kind->type) {
        pushField("type");
        fail("global " + id + " already exists as another kind (\"" + existing->name() + "\")");
      }
      globals_.push_back({nullptr, existing});
    } else {
      std::unique_ptr<ecs::GlobalBase> made;
      // A SceneLoadError already names the file and field and passes through unchanged; any other
      // exception gets that context from fail().
      try {
        made = kind->make(name, id, value, saved, *this);
      } catch (const SceneLoadError&) {
        throw;
      } catch (const std::exception& e) {
        fail(e.what());
      }
      ecs::GlobalBase* raw = made.get();
      globals_.push_back({std::move(made), raw});
    }
    popField();
  }
}

// Nothing unwinds the error position when an exception is thrown, so fail() here still names the
// object, component and field being read. An example is the std::invalid_argument that std::stoi
// throws, which is a logic_error.
bool SceneBuild::work(std::size_t budget) {
  // A reader that asks the JSON library for the wrong kind of value, or a standard function that
  // refuses its argument, must still end in the one scene error naming the file and the field.
  try {
    return workSteps(budget);
  } catch (const SceneLoadError&) {
    throw;
  } catch (const nlohmann::json::exception& e) {
    fail(dh::json::messageOf(e));
  } catch (const std::logic_error& e) {
    fail(e.what());
  }
}

// One unit is one object in one pass. With 4 objects and a budget of 5, a first call builds all
// four, moves on to the part pass, reads the parts of object 0 and returns false; the next call
// continues at object 1.
bool SceneBuild::workSteps(std::size_t budget) {
  while (budget > 0 && phase_ < 3) {
    // Changing pass costs no budget, but it needs some left: if the budget runs out on the very
    // last object, this call returns false and the next one validates.
    if (cursor_ >= items_.size()) {
      ++phase_;
      cursor_ = 0;
      continue;
    }
    Item& item = *items_[cursor_];
    if (phase_ == 0)
      build(item);
    else
      readComponents(item, phase_ == 1 ? SceneType::Kind::part : SceneType::Kind::behaviour);
    ++cursor_;
    ++done_;
    --budget;
  }
  if (phase_ < 3) return false;
  // Validation runs in one go whatever the budget. Moving to phase 4 makes later calls return true
  // without repeating it, which matters while a finished load waits for permission to activate.
  if (phase_ == 3) {
    // "When validated": each provider fills what it takes from its own object.
    for (SceneObject* root : roots_) graph_.validate(*root);
    for (SceneObject* root : templates_) graph_.validate(*root);
    phase_ = 4;
  }
  return true;
}

// Creates the object and its components but leaves the component fields unread. Those wait for
// later passes, when every object of the file exists, so a field may refer to an object that
// appears further down.
void SceneBuild::build(Item& item) {
  at(&item);
  const Json& node = *item.node;
  if (!node.is_object()) fail("expected an object with a \"name\", found " + fields::describe(node));
  auto name = node.find("name");
  if (name == node.end()) fail("an object needs a \"name\"");
  pushField("name");
  if (!name->is_string() || name->get<std::string>().empty()) fields::expected(*this, "a name", *name);
  // The slash separates names in the paths that resolveObject() splits.
  if (name->get<std::string>().find('/') != std::string::npos) fail("a name cannot hold '/'");
  popField();
  bool isTemplate = item.templateRoot != nullptr;
  SceneObject& o = graph_.createStaged(name->get<std::string>(),
                                       item.parent != nullptr ? &item.parent->object->transform() : nullptr,
                                       isTemplate, sceneName_);
  item.object = &o;
  // Recorded before anything else can fail, so that rollback() finds this object. Only top-level
  // objects are listed.
  if (item.parent == nullptr) (isTemplate ? templates_ : roots_).push_back(&o);
  // Names must tell siblings apart, or paths would be ambiguous.
  const void* siblings = item.parent != nullptr ? static_cast<const void*>(item.parent->object)
                         : isTemplate             ? &templatesMarker_
                                                  : &rootsMarker_;
  // emplace() reports false when this parent already has a child of that name.
  if (!siblingNames_.emplace(siblings, o.name()).second) {
    if (item.parent != nullptr)
      fail("two children of \"" + item.parent->object->path() + "\" are named \"" + o.name() + "\"");
    fail(std::string(isTemplate ? "two templates" : "two root objects") + " are named \"" + o.name() + "\"");
  }
  for (const auto& [key, value] : node.items()) {
    pushField(key);
    if (key == "name" || key == "children" || key == "//") {
      if (key == "children" && !value.is_array()) fields::expected(*this, "a list of objects", value);
    } else if (key == "active") {
      readValue(value, o.active_, *this);
    } else if (key == "tag") {
      readValue(value, o.tag, *this);
    } else if (key == "layer") {
      readValue(value, o.layer, *this);
      if (o.layer < 0 || o.layer > 31) fail("a layer is 0 to 31");
    } else if (key == "position") {
      glm::vec3 p;
      readValue(value, p, *this);
      o.transform().setLocalPosition(p);
    } else if (key == "rotation") {
      glm::quat q;
      readValue(value, q, *this);
      o.transform().setLocalRotation(q);
    } else if (key == "scale") {
      glm::vec3 s(1.0f);
      // A single number scales evenly: 2 gives (2, 2, 2).
      if (value.is_number())
        s = glm::vec3(fields::readFloat(value, *this));
      else
        readValue(value, s, *this);
      o.transform().setLocalScale(s);
    } else if (key == "components") {
      if (!value.is_array()) fields::expected(*this, "a list of components", value);
      for (std::size_t i = 0; i < value.size(); ++i) {
        const Json& c = value[i];
        pushField("[" + std::to_string(i) + "]");
        if (!c.is_object()) fields::expected(*this, "an object with a \"type\"", c);
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) fail("a component needs a \"type\"");
        const SceneType* t = types().find(type->get<std::string>());
        if (t == nullptr) {
          pushField("type");
          fail("unknown component type \"" + type->get<std::string>() + "\"");
        }
        if (t->kind == SceneType::Kind::part) {
          auto made = t->makePart();
          // Converted to the base before becoming void*, because a derived pointer may hold a
          // different address. It is taken before the move, which empties the smart pointer.
          void* raw = static_cast<Part*>(made.get());
          o.addPart(std::move(made));
          item.components.push_back({&c, t, raw, i});
        } else {
          auto made = t->makeBehaviour();
          made->type_ = t;
          void* raw = static_cast<Behaviour*>(made.get());
          o.addBehaviour(std::move(made));
          item.components.push_back({&c, t, raw, i});
        }
        popField();
      }
    } else {
      fail(
          "unknown key of an object (expected name, template, active, tag, layer, position, rotation, "
          "scale, components, children, //)");
    }
    popField();
  }
}

// Runs for the parts of every object before the behaviours of any, so parts are already filled
// when a behaviour's fields are read.
void SceneBuild::readComponents(Item& item, SceneType::Kind kind) {
  at(&item);
  for (const Component& c : item.components) {
    if (c.type->kind != kind) continue;
    // Lets fail() name the component while its fields are being read; cleared again below.
    component_ = c.type->name;
    types().readFields(*c.type, c.object, *c.node, *this);
    // Widget kinds can be checked and bound only after readFields() has filled them.
    if (c.type->type == typeid(WidgetPart)) {
      auto* w = static_cast<WidgetPart*>(static_cast<Part*>(c.object));
      for (std::size_t k = 0; k < w->kinds.size(); ++k)
        if (!WidgetPart::isKind(w->kinds[k])) {
          pushField("kinds[" + std::to_string(k) + "]");
          fail("unknown widget kind \"" + w->kinds[k] + "\"");
        }
      w->bind();
    }
    component_.clear();
  }
}

// "." is the object being read and "./Lamp" is searched from it. Any other path starts at a root:
// "House/Door/Handle" looks for a root "House", then "Door/Handle" inside it. The object's own
// template is tried first, then this file's roots, then the graph, so a template's references stay
// within the template when names coincide. Returns null when "." has no current object.
SceneObject* SceneBuild::resolveObject(std::string_view path) const {
  SceneObject* self = current_ != nullptr ? current_->object : nullptr;
  if (path == ".") return self;
  if (path.starts_with("./")) return self != nullptr ? self->find(path.substr(2)) : nullptr;
  std::size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  auto within = [&](SceneObject* root) -> SceneObject* {
    if (root->name() != first) return nullptr;
    return rest.empty() ? root : root->find(rest);
  };
  if (current_ != nullptr && current_->templateRoot != nullptr)
    if (SceneObject* found = within(current_->templateRoot->object)) return found;
  for (SceneObject* root : roots_)
    if (SceneObject* found = within(root)) return found;
  return graph_.find(path);
}

// Templates of this file, included ones among them, take precedence over those the graph already
// knows.
SceneObject* SceneBuild::resolveTemplate(std::string_view name) const {
  for (SceneObject* t : templates_)
    if (t->name() == name) return t;
  return graph_.findTemplate(name);
}

// Text in the form of an id is looked up only as an id, so a global whose name has that form
// cannot be found by name. This file's globals come before the world's, because new ones are not
// in the world until activation.
ecs::GlobalBase* SceneBuild::resolveGlobal(std::string_view nameOrId) const {
  bool byId = ecs::isGlobalIdentifier(nameOrId);
  std::string key(nameOrId);
  if (byId)
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const DeclaredGlobal& d : globals_)
    if (byId ? d.global->identifier() == key : d.global->name() == key) return d.global;
  if (world_ == nullptr) return nullptr;
  return byId ? world_->globals().find(key) : world_->globals().findByName(key);
}

// Call it once, after work() has returned true. The conflict check comes before any change, so if
// it fails the world is untouched and the build can still roll back.
std::unique_ptr<LoadedScene> SceneBuild::activate() {
  // The world may have gained a global of this file's since it was read (code, or a file loaded at
  // once meanwhile): the file's references hold its own, so it cannot come to life.
  if (world_ != nullptr)
    for (std::size_t i = 0; i < globals_.size(); ++i)
      if (globals_[i].owned && !globals_[i].owned->identifier().empty())
        if (const ecs::GlobalBase* other = world_->globals().find(globals_[i].owned->identifier())) {
          at(nullptr);
          pushField("globals[" + std::to_string(i) + "].id");
          fail("global " + globals_[i].owned->identifier() + " (\"" + globals_[i].owned->name() +
               "\") was registered as \"" + other->name() + "\" while this file waited to come to life");
        }
  auto scene = std::make_unique<LoadedScene>();
  scene->name = sceneName_;
  scene->file = file_;
  scene->roots = roots_;
  scene->templates = templates_;
  if (world_ != nullptr) {
    // Globals go in before the initializers and systems are added. Entries without an owned
    // pointer are in the world already.
    for (DeclaredGlobal& d : globals_)
      if (d.owned) world_->globals().add(std::move(d.owned));
    for (const std::string& name : initializers_) world_->addInitializer(name);
    for (const std::string& name : systems_) world_->addSystem(name);
    for (const std::string& name : lateSystems_) world_->addLateSystem(name);
  }
  // From here the graph keeps the objects, and destroying this build must not discard them.
  staged_ = false;
  // Templates are registered before the roots come to life, so code that runs during activation
  // can already look them up.
  for (SceneObject* t : templates_) graph_.addTemplateRoot(*t);
  graph_.activateStaged(roots_);
  return scene;
}

// Safe to call twice, as staged_ is cleared first. Objects go before globals because their
// components may hold the raw pointers that resolveGlobal() gave out.
void SceneBuild::rollback() {
  if (!staged_) return;
  staged_ = false;
  graph_.discardStaged(roots_);
  graph_.discardStaged(templates_);
  roots_.clear();
  templates_.clear();
  globals_.clear();
}

SceneLoadOperation::SceneLoadOperation() = default;
// Defined here, where SceneBuild is a complete type, so that a build still held can be destroyed.
SceneLoadOperation::~SceneLoadOperation() = default;

// Owns neither the graph nor the world. The graph must outlive the manager, whose destructor may
// still discard staged objects from it.
SceneManager::SceneManager(SceneGraph& graph, ecs::World* world, std::filesystem::path contentDirectory)
    : graph_(&graph), world_(world), content_(std::move(contentDirectory)) {}

SceneManager::~SceneManager() {
  // An operation may outlive the loader (a boot loader holds it): what it staged goes now, while the
  // graph is still there.
  for (auto& op : pending_) {
    // Destroying the build rolls it back. The operation is then marked done with an error, so a
    // holder waiting on it does not wait forever.
    op->build_.reset();
    op->error_ = "the scene loader closed before \"" + op->scenePath_ + "\" was loaded";
    op->progress_ = 1.0f;
    op->done_ = true;
  }
}

// "levels/intro" becomes "levels/intro.json" under the content directory, and "intro.v2" becomes
// "intro.v2.json", since only a ".json" extension is left alone. Absolute paths are not placed
// under the content directory.
std::filesystem::path SceneManager::resolve(std::string_view scenePath) const {
  std::filesystem::path p(scenePath);
  if (p.extension() != ".json") p += ".json";
  return p.is_absolute() || content_.empty() ? p : content_ / p;
}

// The scene joins scenes_ only after activate() has returned, so code run during activation does
// not find it through scene(), and a failed activation adds nothing. The first scene to finish
// becomes the active one.
const LoadedScene& SceneManager::finish(SceneBuild& build) {
  scenes_.push_back(build.activate());
  if (activeScene_.empty()) activeScene_ = scenes_.back()->name;
  return *scenes_.back();
}

// Loads at once, without waiting for queued operations. On an error the exception reaches the
// caller after the local build has rolled back.
const LoadedScene& SceneManager::loadScene(std::string_view scenePath) {
  std::filesystem::path file = resolve(scenePath);
  SceneBuild build(*graph_, world_, file.string(), file);
  build.parse({});
  // The largest std::size_t as the budget lets work() run to the end in one call, so its result
  // needs no check.
  build.work(static_cast<std::size_t>(-1));
  return finish(build);
}

const LoadedScene& SceneManager::loadSceneFromText(std::string_view fileLabel, std::string_view text) {
  // The label also serves as the path: its stem is the default scene name and its parent folder is
  // passed on for includes.
  SceneBuild build(*graph_, world_, std::string(fileLabel), std::filesystem::path(fileLabel));
  std::string copy(text);
  if (copy.empty()) copy = " ";  // an empty text is a JSON error, not "read the file"
  build.parse(std::move(copy));
  build.work(static_cast<std::size_t>(-1));
  return finish(build);
}

// Only queues the request. The file is first touched in update(), so even a missing file shows up
// as the operation's error and not as an exception here.
std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view scenePath) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->scenePath_ = std::string(scenePath);
  pending_.push_back(op);
  return op;
}

void SceneManager::update() {
  // One load at a time, in the order they were asked for: a file then sees the objects and globals of
  // the files before it, and two files declaring the same global share it. By index: an awake step of
  // a scene coming to life may start another load.
  std::size_t budget = workPerFrame_;
  // The loop body ends in a break on every path, so one call advances only the first pending load.
  // A budget of zero advances nothing.
  for (std::size_t i = 0; i < pending_.size() && budget > 0; ++i) {
    // A copy of the pointer, because a load started during activation may reallocate pending_.
    std::shared_ptr<SceneLoadOperation> op = pending_[i];
    try {
      if (!op->build_) {
        // First frame: read and parse.
        std::filesystem::path file = resolve(op->scenePath_);
        op->build_ = std::make_unique<SceneBuild>(*graph_, world_, file.string(), file);
        op->build_->parse({});
        op->progress_ = 0.9f * op->build_->fraction();
        break;
      }
      bool built = op->build_->work(budget);
      // The last tenth is kept for activation. With 4 objects, progress is about 0.07 after
      // parsing and 0.35 after 5 of the 13 units.
      op->progress_ = built ? 0.9f : 0.9f * op->build_->fraction();
      // A built scene that may not activate yet keeps its place at the front, so the loads behind
      // it wait as well.
      if (!built || !op->allowSceneActivation) break;
      finish(*op->build_);
      op->build_.reset();
      op->progress_ = 1.0f;
      op->done_ = true;
      ++finishedLoads_;
    } catch (const SceneLoadError& e) {
      // Not logged here: whoever asked for the load reports it (the headless run and the window end
      // with it), and a message printed twice reads as two faults.
      op->build_.reset();  // rolls back
      op->error_ = e.what();
      op->progress_ = 1.0f;
      op->done_ = true;
      ++finishedLoads_;
    }
    break;
  }
  // Drops only the manager's reference; a caller holding the operation can still read its result.
  std::erase_if(pending_, [](const auto& op) { return op->done_; });
}

// When several loaded scenes share a name, the earliest is returned; null when there is none.
const LoadedScene* SceneManager::scene(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->name == name) return s.get();
  return nullptr;
}

}  // namespace dh
