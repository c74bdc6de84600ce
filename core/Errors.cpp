/*
 * Joins action, path and reason into what()'s text, also keeping path and reason apart.
 */
#include "Errors.h"

#include "PathText.h"

FileError::FileError(const std::string& action, const std::filesystem::path& path,
                     const std::string& reason)
    : std::runtime_error("Cannot " + action + " \"" + Path_Text(path) + "\": " + reason),
      path_(path), reason_(reason)
{
}
