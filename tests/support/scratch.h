// Scratch folders and files for tests that read from disk.
#pragma once

#include <string>

namespace testing_support {

// A scratch folder for files a test writes, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& name) const { return root + "/" + name; }
    std::string root;
};

// A scratch folder that is the current directory while the object lives, so
// that a game's relative file names find what a test wrote there.
class WorkingDir : public TempDir {
  public:
    WorkingDir();   // enters the folder
    ~WorkingDir();  // returns to the previous directory

  private:
    std::string previous_;
};

// Writes bytes (or text) to a file, creating parent folders.
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace testing_support
