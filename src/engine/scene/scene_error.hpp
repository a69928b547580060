#pragma once
// A scene file that cannot be loaded. The message names the file, the object path and the field:
//   content/main.json: object "Sea/Rock 2", component "Collider", field "radius": expected a number, found
//   text "big"
#include <stdexcept>
#include <string>

namespace dh {

class SceneLoadError : public std::runtime_error {
 public:
  SceneLoadError(std::string message, std::string file, std::string objectPath, std::string field)
      : std::runtime_error(std::move(message)),
        file(std::move(file)),
        objectPath(std::move(objectPath)),
        field(std::move(field)) {}

  std::string file;
  std::string objectPath;  // empty for file-level errors
  std::string field;       // the component's field, or the object's/file's key
};

}  // namespace dh
