/*
 * Turns a scene document that builds objects from named templates into one where each such object
 * is written out in full. composeScene loads the included template files, then Composer indexes
 * the templates of all files by name, builds each template out once and finally expands the
 * scene's objects. Everything is edited in place, and the index points into those same JSON nodes,
 * so the template lists must not be resized or moved while a Composer runs. Errors leave as
 * SceneLoadError carrying the file, object path and field.
 */
#include "engine/scene/scene_compose.hpp"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/json.hpp"
#include "engine/scene/field_reader.hpp"
#include "engine/scene/scene_error.hpp"

namespace dh {

namespace {

using Json = nlohmann::json;

// Builds the message from the parts that are known. Label "a.json", path "Boat" and field
// "template" give: a.json: object "Boat", field "template": and then the reason. Without a field,
// the comma after the object turns into the colon.
[[noreturn]] void failAt(const std::string& label, const std::string& path, bool inTemplate,
                         const std::string& field, const std::string& what) {
  std::string message = label + ":";
  if (!path.empty()) message += std::string(inTemplate ? " template object \"" : " object \"") + path + "\",";
  if (!field.empty())
    message += " field \"" + field + "\":";
  else if (message.back() == ',')
    message.back() = ':';
  message += " " + what;
  throw SceneLoadError(message, label, path, field);
}

// A missing name and one that is not a string both read as empty, which callers treat as unnamed.
std::string nameOf(const Json& node) {
  if (auto it = node.find("name"); it != node.end() && it->is_string()) return it->get<std::string>();
  return {};
}

// Holds references only: the document, label and included files must outlive it.
class Composer {
 public:
  Composer(Json& doc, const std::string& label, std::vector<IncludedTemplates>& included)
      : doc_(doc), label_(label), included_(included) {}

  void run() {
    // All files are collected before anything is resolved, so a template may use one that is
    // declared later or in another file.
    collect(doc_, label_);
    for (IncludedTemplates& file : included_) collect(file.templates, file.label, true);
    for (auto& [name, entry] : templates_) resolve(entry);
    if (auto objects = doc_.find("objects"); objects != doc_.end() && objects->is_array())
      for (Json& o : *objects) expand(o, "", false, label_);
  }

 private:
  // Points at a template's node and its file's label without owning either. The state makes each
  // template build once and exposes cycles.
  struct Entry {
    Json* node;
    const std::string* label;
    enum class State { waiting, building, built } state = State::waiting;
  };

  // Every template of one file by name; a name twice over (in any of the files) is an error.
  void collect(Json& holder, const std::string& label, bool isList = false) {
    Json* list = &holder;
    if (!isList) {
      auto it = holder.find("templates");
      if (it == holder.end() || !it->is_array()) return;
      list = &*it;
    }
    for (Json& t : *list) {
      if (!t.is_object()) continue;  // the loader names what is wrong with it
      const std::string name = nameOf(t);
      if (name.empty()) continue;
      // The first declaration stays in the map, so the error can name the file that holds it.
      auto [it, added] = templates_.try_emplace(name, Entry{&t, &label});
      if (!added)
        failAt(label, name, true, "name",
               "two templates are named \"" + name + "\" (the other is in " + *it->second.label + ")");
    }
  }

  void resolve(Entry& entry) {
    if (entry.state == Entry::State::built) return;
    // Meeting a template that is still being built means a cycle. If A starts from B and B from A,
    // resolving A marks it building, goes on to B, and comes back to A here.
    if (entry.state == Entry::State::building)
      failAt(*entry.label, nameOf(*entry.node), true, "template",
             "template \"" + nameOf(*entry.node) + "\" is built from itself");
    entry.state = Entry::State::building;
    expand(*entry.node, "", true, *entry.label);
    entry.state = Entry::State::built;
  }

  // Builds out `node` (and its children) where it starts from a template.
  void expand(Json& node, const std::string& parentPath, bool inTemplate, const std::string& label) {
    if (!node.is_object()) return;
    std::string path = nameOf(node);
    if (auto t = node.find("template"); t != node.end()) {
      // An unnamed object goes by its template's name in error paths.
      if (path.empty() && t->is_string()) path = t->get<std::string>();
      const std::string full = parentPath.empty() ? path : parentPath + "/" + path;
      if (!t->is_string() || t->get<std::string>().empty())
        failAt(label, full, inTemplate, "template",
               "expected a template name, found " + fields::describe(*t));
      const std::string name = t->get<std::string>();
      auto found = templates_.find(name);
      if (found == templates_.end()) {
        std::string where = "this file's templates";
        for (const IncludedTemplates& f : included_) where += ", " + f.include;
        failAt(label, full, inTemplate, "template",
               "no template named \"" + name + "\" (looked in " + where + ")");
      }
      if (found->second.node == &node)
        failAt(label, full, inTemplate, "template", "template \"" + name + "\" is built from itself");
      // The template must be complete before it is copied, so chains are built from the far end:
      // if A starts from B, B is finished first.
      resolve(found->second);
      // A copy, because other objects may start from the same template. Assigning the result back
      // into the node keeps its address, which the index relies on.
      Json built = *found->second.node;
      mergeOnto(built, node, full, inTemplate, label);
      node = std::move(built);
    }
    const std::string full = parentPath.empty() ? path : parentPath + "/" + path;
    // Runs after the merge, so that children the object added or replaced, which may name
    // templates of their own, are built out too.
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
      for (Json& k : *kids) expand(k, full, inTemplate, label);
  }

  // The object's own keys on top of the template's copy.
  static void mergeOnto(Json& base, const Json& over, const std::string& path, bool inTemplate,
                        const std::string& label) {
    for (const auto& [key, value] : over.items()) {
      // Dropping the key marks the object as built; a second expansion leaves it alone.
      if (key == "template") continue;
      if (key == "components") {
        if (!value.is_array())
          failAt(label, path, inTemplate, "components",
                 "expected a list of components, found " + fields::describe(value));
        Json& mine = base["components"];
        if (!mine.is_array()) mine = Json::array();
        // Sized before anything is appended, so the object's components pair only with the
        // template's. Each of those is taken once, in order: with two of a type in the template
        // and three in the object, the first two are overlaid and the third is appended.
        std::vector<bool> matched(mine.size(), false);
        for (const Json& c : value) {
          bool merged = false;
          if (c.is_object())
            if (auto type = c.find("type"); type != c.end() && type->is_string())
              for (std::size_t i = 0; i < matched.size() && !merged; ++i) {
                if (matched[i] || !mine[i].is_object() ||
                    mine[i].value("type", "") != type->get<std::string>())
                  continue;
                // Overlays field by field, one level deep: fields the object leaves out keep the
                // template's value, while a nested value is replaced whole.
                for (const auto& [field, v] : c.items()) mine[i][field] = v;
                matched[i] = true;
                merged = true;
              }
          if (!merged) mine.push_back(c);
        }
      } else if (key == "children") {
        if (!value.is_array())
          failAt(label, path, inTemplate, "children",
                 "expected a list of objects, found " + fields::describe(value));
        Json& mine = base["children"];
        if (!mine.is_array()) mine = Json::array();
        for (const Json& child : value) {
          // Children pair up by name; an unnamed one is always added as a new child.
          const std::string name = child.is_object() ? nameOf(child) : std::string();
          Json* same = nullptr;
          if (!name.empty())
            for (Json& m : mine)
              if (m.is_object() && nameOf(m) == name) same = &m;
          if (same == nullptr)
            mine.push_back(child);
          else if (child.contains("template"))
            *same = child;  // started afresh from its own template
          else
            mergeOnto(*same, child, path + "/" + name, inTemplate, label);
        }
      } else {
        // Any other key replaces the template's value whole, even when both are objects or lists.
        base[key] = value;
      }
    }
  }

  Json& doc_;
  const std::string& label_;
  std::vector<IncludedTemplates>& included_;
  std::map<std::string, Entry, std::less<>> templates_;
};

}  // namespace

// Returns the included files with their templates already built out; the document's own templates
// and objects are changed in place. A document without "include" gives an empty list.
std::vector<IncludedTemplates> composeScene(Json& doc, const std::string& label,
                                            const std::filesystem::path& folder) {
  std::vector<IncludedTemplates> included;
  if (auto list = doc.find("include"); list != doc.end()) {
    if (!list->is_array())
      failAt(label, "", false, "include",
             "expected a list of template files, found " + fields::describe(*list));
    included.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string field = "include[" + std::to_string(i) + "]";
      const Json& entry = (*list)[i];
      if (!entry.is_string() || entry.get<std::string>().empty())
        failAt(label, "", false, field, "expected a file name, found " + fields::describe(entry));
      IncludedTemplates file;
      file.include = entry.get<std::string>();
      // Normalising lets the duplicate check below compare text: "a/../b.json" and "b.json" in one
      // folder get the same label.
      const std::filesystem::path path = (folder / file.include).lexically_normal();
      file.label = path.string();
      for (const IncludedTemplates& other : included)
        if (other.label == file.label)
          failAt(label, "", false, field, "\"" + file.include + "\" is included twice");
      // With the error code a missing path does not throw; it counts as no folder and fails at the
      // open below.
      std::error_code ec;
      if (std::filesystem::is_directory(path, ec))
        failAt(label, "", false, field, path.string() + " is a folder, not a template file");
      std::ifstream in(path, std::ios::binary);
      if (!in) failAt(label, "", false, field, "cannot open " + path.string());
      std::ostringstream text;
      text << in.rdbuf();
      Json included_doc;
      try {
        included_doc = dh::json::parse(text.str(), {});
      } catch (const dh::json::ParseError& e) {
        // From here on errors carry the template file's label, since the mistake lies there and
        // not in the scene.
        failAt(file.label, "", false, "", e.reason());
      }
      if (!included_doc.is_object())
        failAt(file.label, "", false, "",
               "expected an object with \"templates\", found " + fields::describe(included_doc));
      for (const auto& [key, value] : included_doc.items()) {
        if (key == "//") continue;
        // This also rejects an "include" key, so template files cannot include others.
        if (key != "templates")
          failAt(file.label, "", false, key, "a template file holds only \"templates\" (and \"//\" notes)");
        if (!value.is_array())
          failAt(file.label, "", false, key, "expected a list of objects, found " + fields::describe(value));
      }
      if (included_doc.contains("templates"))
        file.templates = std::move(included_doc["templates"]);
      else
        file.templates = Json::array();
      included.push_back(std::move(file));
    }
  }
  // Runs once the list is complete, because the index keeps pointers into its elements.
  Composer(doc, label, included).run();
  return included;
}

}  // namespace dh
