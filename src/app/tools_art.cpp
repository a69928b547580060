// `deephaul tools art`: the build step that turns the open icon set into the game's pictures. Each
// row of content/art.json becomes <out>/<sprite>.svg and, through librsvg's rsvg-convert,
// <out>/<sprite>.png; a picture whose SVG did not change is not drawn again, and pictures of rows
// that were removed are deleted so that the generated fallback shows instead.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "engine/render/art_set.hpp"

// POSIX leaves this declaration to the program; it is passed on so that the child process inherits
// the environment.
extern char** environ;

namespace dh::app {

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged, which the comparison of an old SVG with a new one in
// runArt relies on.
std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError("art: cannot read " + file.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeWhole(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushing before the test brings out a failed buffered write, such as on a full disk, here;
  // left to the destructor, it would go unnoticed.
  if (!out.flush()) throw UsageError("art: cannot write " + file.string());
}

// Runs the rasteriser without a shell (paths are passed as they are).
void rasterise(const std::string& program, const fs::path& svg, const fs::path& png) {
  const std::string in = svg.string(), out = png.string();
  // The argument list reads: program, -o, PNG, SVG, and must end with a null pointer. It only
  // points into `program`, `in` and `out`, so those strings have to outlive the spawn call.
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("-o"), const_cast<char*>(out.c_str()),
                          const_cast<char*>(in.c_str()), nullptr};
  pid_t pid = 0;
  // The program is looked up on PATH unless its name holds a slash. The error comes back as the
  // return value, not through errno.
  if (const int e = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ); e != 0)
    throw UsageError("art: cannot run " + program + " (" + std::strerror(e) + "; scripts/setup installs librsvg2-bin)");
  int status = 0;
  // A signal can interrupt the wait without the child having ended, so EINTR waits again.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw UsageError("art: lost " + program);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // runArt has already written the new SVG at this point. A half-drawn PNG left beside it would
    // look up to date on the next run and be skipped, so it is removed.
    fs::remove(png);
    throw UsageError("art: " + program + " could not draw " + in);
  }
}

struct ArtOptions {
  std::string table;
  std::string packages;
  std::string out;
  std::string rasteriser = "rsvg-convert";
};

void runArt(const ArtOptions& o) {
  const fs::path tableFile = o.table.empty() ? contentDirectory() / "art.json" : fs::path(o.table);
  render::ArtTable table;
  try {
    table = render::readArtTable(readWhole(tableFile), tableFile.string());
  } catch (const render::ArtError& e) {
    throw UsageError(e.what());
  }
  const fs::path setFile = fs::path(o.packages) / "@iconify-json" / table.set / "icons.json";
  if (!fs::exists(setFile))
    throw UsageError("art: the icon set " + table.set + " is not installed (" + setFile.string() + "; run scripts/setup)");
  // Optional so that it can be filled inside the try block and still be used by the row loop after
  // it.
  std::optional<render::IconSet> set;
  try {
    set = render::IconSet::parse(readWhole(setFile), setFile.string());
  } catch (const render::ArtError& e) {
    throw UsageError(e.what());
  }
  const fs::path out(o.out);
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) throw UsageError("art: cannot make " + out.string() + ": " + ec.message());

  std::set<std::string> wanted;
  int drawn = 0;
  std::string index;
  for (const render::ArtRow& row : table.rows) {
    std::string svg;
    try {
      svg = set->svgOf(row);
    } catch (const render::ArtError& e) {
      throw UsageError(tableFile.string() + ": " + e.what());
    }
    const fs::path svgFile = out / (row.sprite + ".svg"), pngFile = out / (row.sprite + ".png");
    // Both names are noted before the unchanged test below, or the clean-up after the loop would
    // delete pictures that were merely skipped.
    wanted.insert(svgFile.filename().string());
    wanted.insert(pngFile.filename().string());
    index += row.sprite + "\n";
    // The SVG on disk serves as the record of what was last drawn: equal text and an existing PNG
    // mean no work. Deleting either file forces a new drawing. A different rasteriser program
    // alone does not.
    if (fs::exists(pngFile) && fs::exists(svgFile) && readWhole(svgFile) == svg) continue;
    writeWhole(svgFile, svg);
    rasterise(o.rasteriser, svgFile, pngFile);
    ++drawn;
  }
  // Reached only when every row succeeded, so a failed run deletes no old pictures here. Files
  // with other extensions, index.txt among them, are left alone.
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if ((ext == ".png" || ext == ".svg") && !wanted.contains(name)) fs::remove(entry.path());
  }
  // Lists every sprite in table order, the skipped ones too, and is rewritten on each run.
  writeWhole(out / "index.txt", index);
  std::printf("art: %zu pictures from %s in %s (%d drawn)\n", table.rows.size(), table.set.c_str(),
              out.string().c_str(), drawn);
}

}  // namespace

void addArtTool(CLI::App& tools) {
  // The parser writes into these options and the callback reads them after this function has
  // returned, so the callback's copy of the pointer keeps them alive.
  auto o = std::make_shared<ArtOptions>();
  CLI::App* tool = tools.add_subcommand(
      "art", "draw the game's pictures from the open icon set named in content/art.json (a build step)");
  tool->add_option("--table", o->table, "the sprite table (default: the content's art.json)")->type_name("FILE");
  tool->add_option("--packages", o->packages, "the npm folder that holds @iconify-json/<set>/")
      ->type_name("DIR")
      ->required()
      ->check(nonEmptyPath("--packages"));
  tool->add_option("--out", o->out, "folder of the pictures (the build's art/)")
      ->type_name("DIR")
      ->required()
      ->check(nonEmptyPath("--out"));
  tool->add_option("--rasteriser", o->rasteriser, "the SVG to PNG program (default: rsvg-convert)")->type_name("PROGRAM");
  tool->callback([o] { runArt(*o); });
}

}  // namespace dh::app
