#pragma once
// The one way from a converter's options to how each picture becomes its map:
// gridmosa-convert and the page's batches both take their choices here, so
// that a field the page offers is checked as the converter checks it.

#include "ConvertOptions.h"
#include "FileConversion.h"

#include <optional>
#include <string>
#include <vector>

// The choices of parsed options; nullopt with error set (the converter's own
// usage message) where the key is not one.
std::optional<MapChoices> Choices_From_Options(const ConvertOptions& options, std::string& error);

// The choices of a command line's options (without the program's name and
// without pictures): nullopt with error set as the converter would say it.
std::optional<MapChoices> Choices_From_Arguments(const std::vector<std::string>& arguments,
                                                 std::string& error);
