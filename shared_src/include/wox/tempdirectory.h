#pragma once
// A folder of its own below the temporary folder, removed with everything in it when the object
// goes, if asked to.
#include <string>

namespace wox {

class TempDirectory {
public:
  TempDirectory(const std::string& name, bool deleteOnDestroy);
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // Removes the folder held so far (when it was to be deleted), then makes a fresh, empty folder
  // temporary folder + '/' + name, removing one left from before. name is relative and may have
  // several levels, but no "." or ".." levels. Throws FatalException "Could not find temporary
  // path." or "Could not make directory.".
  bool create(const std::string& name, bool deleteOnDestroy);

  const std::string& path() const { return path_; }

private:
  std::string path_;
  bool deleteOnDestroy_ = false;
};

}  // namespace wox
