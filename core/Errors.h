#pragma once
// The two kinds of error that reach the user. A FileError names the file and
// says why; a Failure says only why, for a caller that knows the file to name it.

#include <filesystem>
#include <stdexcept>
#include <string>

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& reason) : std::runtime_error(reason) {}
};

class FileError : public std::runtime_error {
public:
    // The message is `Cannot ACTION "PATH": REASON`, as in
    // Cannot load image "a.png": its data ends early.
    FileError(const std::string& action, const std::filesystem::path& path,
              const std::string& reason);

    const std::filesystem::path& Path() const { return path_; }
    // Why, without the file's name: "its data ends early".
    const std::string& Reason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
};
