/*
 * Derives the map's path on a copy, leaving picture unchanged.
 */
#include "MapPath.h"

std::filesystem::path Map_Path_For(const std::filesystem::path& picture)
{
    return std::filesystem::path(picture).replace_extension(".map");
}
