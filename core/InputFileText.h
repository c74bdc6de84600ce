#pragma once
// The words InputFile's errors use on every platform.

#include <string>
#include <system_error>

inline std::string System_Text(int error)
{
    return std::generic_category().message(error);
}

// What a file type other than a regular file is, in a user's words: "is a
// folder", or "is a named pipe, not a <kindOfFile>" and the like.
inline std::string Not_A_Regular_File(bool isFolder, const char* typeName, const char* kindOfFile)
{
    if (isFolder)
        return "is a folder";
    return std::string("is a ") + typeName + ", not a " + kindOfFile;
}
