/*
 * Turns a command line's words into the choices for making maps: Parse_Options checks the words,
 * then the key's text is parsed and the other fields are copied, and a failure at either step ends
 * in nullopt with its message in error.
 */
#include "ChoicesFromOptions.h"

#include "KeyChoice.h"

std::optional<MapChoices> Choices_From_Options(const ConvertOptions& options, std::string& error)
{
    const std::optional<KeyChoice> key = Parse_Key(options.Key);
    if (!key) {
        error = "the key " + options.Key +
                " is not #RRGGBB, RRGGBB, #RGB, a colour's name, @X,Y, none, alpha or alpha:COLOUR";
        return std::nullopt;
    }
    MapChoices choices;
    choices.Key = *key;
    // Without -k, options.Key still holds its default "#000000" and parses like a given key, so
    // only KeyGiven tells the two apart.
    if (!options.KeyGiven)
        choices.Key.Rgb.reset();  // black as no one picked it
    choices.Dither = options.Dither;
    choices.Check = options.Check;
    choices.Fit = options.Fit;
    choices.Filter = options.Filter;
    choices.Frames = options.Frames;
    choices.Tiles = options.Tiles;
    return choices;
}

std::optional<MapChoices> Choices_From_Arguments(const std::vector<std::string>& arguments,
                                                 std::string& error)
{
    // A picture's name, so that the options are parsed as a conversion's.
    std::vector<std::string> words = arguments;
    // Parse_Options refuses arguments that name no file ("no picture given").
    words.insert(words.end(), {"--", "picture"});
    const std::optional<ConvertOptions> options = Parse_Options(words, error);
    if (!options)
        return std::nullopt;
    return Choices_From_Options(*options, error);
}
