#pragma once
// Scenes composed from template files. A scene file names the template files it builds on:
//
//   {"scene": "main", "include": ["templates/fish.json", "templates/spawners.json"],
//    "objects": [{"name": "Sprat spawner", "template": "Spawner", "position": [0, 0, 40],
//                 "components": [{"type": "FishSpawner", "count": 6}]}]}
//
// An included file holds only "templates" (and "//" notes). An object with "template" starts as a
// copy of that template (this file's or an included file's) and its own keys go on top: name, pose,
// tag, layer and active replace the template's; a component is merged field by field into the
// template's first not yet matched component of its type (or added when the template has none);
// a child is merged into the template's child of that name (or added). A template may itself start
// from another template. The included templates also become templates of the scene, so code can
// copy them (spawners, rods).
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace dh {

struct IncludedTemplates {
  std::string label;         // how messages name the file ("content/templates/fish.json")
  std::string include;       // as the scene file wrote it ("templates/fish.json")
  nlohmann::json templates;  // the file's "templates" list, each built out
};

// Reads the included files of `doc` (relative to `folder`), then builds out every object and
// template of `doc` and of the included files that starts from a template. `doc` must be an object.
// Throws SceneLoadError naming the file, the object and the key.
std::vector<IncludedTemplates> composeScene(nlohmann::json& doc, const std::string& label,
                                            const std::filesystem::path& folder);

}  // namespace dh
