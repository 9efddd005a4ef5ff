#pragma once
// Files and folders. Wildcard patterns ('*', '?') may stand in the last part of a path; names
// compare with case, as Linux file names do. Failures are reported through the results (false, -1,
// nothing appended); only readFile throws.
#include <string>
#include <vector>

namespace wox {

bool isDirectory(const std::string& path);
// Whether anything matches the path or pattern.
bool fileExists(const std::string& pathOrPattern);
// The length of a regular file that can be opened for reading, else -1 (also for files of 2 GiB and
// more, whose length an int cannot hold).
int getFileSize(const std::string& path);
// The whole file into out. A file that cannot be read throws FatalException "File not found: " + path.
void readFile(std::vector<char>& out, const std::string& path);

// false when existing does not exist, when target exists and overwrite is false, or when either is
// a folder; otherwise copies contents and permissions.
bool copyFile(const std::string& existing, const std::string& target, bool overwrite);
// Copies a file into directory (made with its missing parents) under its own name.
bool copyFileToDirectory(const std::string& file, const std::string& directory, bool overwrite);
// Makes every missing level of an absolute path. false for an empty or relative path, for "/"
// alone, and at the first level that cannot be made; true when all exist.
bool makeDirectories(const std::string& path);
// Removes the path and everything below it; symbolic links are removed, not followed. Failures are
// ignored.
void deleteTree(const std::string& path);

// Appends the names of the entries matching directory + "*." + extension.
void listFiles(const std::string& directory, const std::string& extension, std::vector<std::string>& out);
// Appends the paths of the non-folders matching pattern in directory, and with recurse of those in
// every subfolder below it (symbolic links to folders are not followed).
void listFilesRecursive(const std::string& directory, const std::string& pattern, bool recurse,
                        std::vector<std::string>& out);
// Appends the names, without their extension part, of the folders in directory + "*" whose names do
// not start with '.'.
void listDirectories(const std::string& directory, std::vector<std::string>& out);
// Appends the paths of the subfolders of directory, and with recurse of theirs (symbolic links to
// folders are listed, not followed).
void listDirectoriesRecursive(const std::string& directory, bool recurse, std::vector<std::string>& out);

// false for an empty path and when the personal (documents) folder cannot be found; otherwise true
// when the path does not contain the personal folder's path.
bool isOutsidePersonalFolder(const std::string& path);
// directory (default: the temporary folder) + '/' + prefix + the tick count in lower-case hex + '.'
// + extension, with the count moved on until no file has that name. An empty extension throws
// std::out_of_range.
std::string makeUniqueTempFileName(const std::string& prefix, const std::string& extension,
                                   const std::string* directory = nullptr);

}  // namespace wox
