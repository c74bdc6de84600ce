// gridmosa-convert.exe as Windows users meet it: names in any script on the
// wide command line and in its UTF-8 output, "\" in the names it prints,
// names compared as Windows compares them (letter case, hard links), and a
// map that another program holds open.

#include "CanRun.h"
#include "PictureFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <cwchar>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Utf8(const std::wstring& text)
{
    const std::u8string bytes = fs::path(text).u8string();
    return std::string(bytes.begin(), bytes.end());
}

// The converter under test: GRIDMOSA_CONVERT_EXE, or the one beside this program.
std::wstring Converter()
{
    wchar_t buffer[32768];
    const DWORD named = GetEnvironmentVariableW(L"GRIDMOSA_CONVERT_EXE", buffer, 32768);
    if (named > 0 && named < 32768)
        return buffer;
    GetModuleFileNameW(nullptr, buffer, 32768);
    return (fs::path(buffer).parent_path() / L"gridmosa-convert.exe").native();
}

constexpr DWORD HangLimitSeconds = 1200;

struct Finished {
    DWORD status = DWORD(-1);
    std::string out, err;
};

std::string Read_All(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ConvertOnWindows : public testing::Test {
protected:
    // A 3 x 2 picture: red, black, blue over three greys.
    void Picture(const std::wstring& name)
    {
        const Bytes png = Png_File(3, 2, 8, 2, {0, 255, 0, 0, 0,  0,  0,  0,   0,   255,  //
                                                0, 1,   2, 3, 40, 40, 40, 200, 200, 200});
        Write(name, std::string(png.begin(), png.end()));
    }
    void Write(const std::wstring& name, const std::string& bytes)
    {
        std::ofstream out(folder / name, std::ios::binary);
        out << bytes;
    }
    std::string Read(const std::wstring& name) { return Read_All(folder / name); }

    // Runs the converter in the folder with a command line built from arguments;
    // its standard output and error go to files, read afterwards.
    // meanwhile, when given, runs once the converter has started, with the
    // file that receives its standard output.
    Finished Convert(const std::vector<std::wstring>& arguments,
                     const std::function<void(const fs::path& out)>& meanwhile = {})
    {
        std::wstring line = L"\"" + Converter() + L"\"";
        for (const std::wstring& argument : arguments)
            line += L" \"" + argument + L"\"";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const fs::path outFile = folder.parent_path() / (folder.filename().native() + L".out");
        const fs::path errFile = folder.parent_path() / (folder.filename().native() + L".err");
        HANDLE out = CreateFileW(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, 0, nullptr);
        HANDLE err = CreateFileW(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        Finished run;
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                           &startup, &process)) {
            if (meanwhile)
                meanwhile(outFile);
            // A limit that only catches a hang: no run of these tests comes
            // near it, however slow or busy the machine.
            if (WaitForSingleObject(process.hProcess, HangLimitSeconds * 1000) == WAIT_OBJECT_0) {
                GetExitCodeProcess(process.hProcess, &run.status);
            } else {
                TerminateProcess(process.hProcess, 99);
                ADD_FAILURE() << "the converter did not finish in " << HangLimitSeconds
                              << " s: " << Utf8(line);
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        } else {
            ADD_FAILURE() << "the converter did not start: " << Utf8(line);
        }
        CloseHandle(out);
        CloseHandle(err);
        run.out = Read_All(outFile);
        run.err = Read_All(errFile);
        DeleteFileW(outFile.c_str());
        DeleteFileW(errFile.c_str());
        return run;
    }

    std::vector<std::wstring> Temporaries()
    {
        std::vector<std::wstring> left;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().native().rfind(L".gridmosa-", 0) == 0)
                left.push_back(entry.path().filename().native());
        return left;
    }

    TempFolder temporary;
    const fs::path& folder = temporary.Path();
};

TEST_F(ConvertOnWindows, NamesInAnyScriptArriveAndPrintAsUtf8)
{
    const std::wstring name = L"Bild f\u00FCr \u00D6l \u65E5\u672C \u0394 \U0001F600.png";
    const std::wstring map = L"Bild f\u00FCr \u00D6l \u65E5\u672C \u0394 \U0001F600.map";
    Picture(name);
    const Finished run = Convert({name, L"missing \u00FC.png"});
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.out, Utf8(name) + " -> " + Utf8(map) + " (3 x 2, 2 transparent)\r\n");
    EXPECT_EQ(run.err, "gridmosa-convert: " + Utf8(L"missing \u00FC.png") +
                           ": No such file or directory\r\n");
    EXPECT_EQ(Read(map).size(), 4u + 2 * 6);
}

TEST_F(ConvertOnWindows, PrintedNamesHaveBackslashes)
{
    Picture(L"a.png");
    Picture(L"b.png");
    fs::create_directory(folder / L"sub");
    const Finished several = Convert({L"-o", L"maps", L"a.png", L"b.png"});
    EXPECT_EQ(several.status, 0u) << several.err;
    EXPECT_EQ(several.out, "a.png -> maps\\a.map (3 x 2, 2 transparent)\r\nb.png -> maps\\b.map (3 "
                           "x 2, 2 transparent)\r\n");
    const Finished one = Convert({L"-o", L"sub/named.map", L"a.png"});
    EXPECT_EQ(one.status, 0u) << one.err;
    EXPECT_EQ(one.out, "a.png -> sub\\named.map (3 x 2, 2 transparent)\r\n");
    EXPECT_EQ(Read(L"sub\\named.map"), Read(L"maps\\a.map"));
}

// cmd and PowerShell pass "*.png" as it stands: the converter expands it, in
// name order, and names a pattern that matches nothing.
TEST_F(ConvertOnWindows, WildcardsAreExpandedAsAShellWould)
{
    Picture(L"b.png");
    Picture(L"A.png");
    fs::create_directory(folder / L"sub");
    Picture(L"sub\\t1.png");
    Picture(L"sub\\t2.png");
    Picture(L"sub\\other.bmp");
    const Finished pngs = Convert({L"-k", L"magenta", L"*.png", L"sub\\t?.png"});
    EXPECT_EQ(pngs.status, 0u) << pngs.err;
    // Magenta is no pixel of these pictures.
    EXPECT_EQ(pngs.out, "A.png -> A.map (3 x 2, 0 transparent)\r\n"
                        "b.png -> b.map (3 x 2, 0 transparent)\r\n"
                        "sub\\t1.png -> sub\\t1.map (3 x 2, 0 transparent)\r\n"
                        "sub\\t2.png -> sub\\t2.map (3 x 2, 0 transparent)\r\n");
    const Finished none = Convert({L"*.gif"});
    EXPECT_EQ(none.status, 2u);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("*.gif: no file matches it"), std::string::npos) << none.err;
}

// A batch of 600 pictures, named by a pattern as cmd passes it: more than
// two groups of maps staged and committed at once, each map durable before
// its name appears, and no temporary left.
TEST_F(ConvertOnWindows, ABatchOfHundredsConverts)
{
    for (int i = 0; i < 600; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"s%04d.png", i);
        Picture(name);
    }
    const Finished run = Convert({L"-q", L"s*.png"});
    EXPECT_EQ(run.status, 0u) << run.err.substr(0, 300);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Read(L"s0599.map"), Read(L"s0000.map"));
    EXPECT_FALSE(Read(L"s0000.map").empty());
    EXPECT_TRUE(Temporaries().empty());
}

// Windows finds a file whatever the case of its name, and a hard link is the
// file itself: the converter's refusals see them so.
TEST_F(ConvertOnWindows, NamesAreComparedAsWindowsComparesThem)
{
    const struct {
        const char* name;
        std::vector<std::wstring> arguments;
        std::string out, err;
    } cases[] = {
        {"the same picture in other letters",
         {L"Pic.png", L"PIC.PNG"},
         "Pic.png -> Pic.map (3 x 2, 2 transparent)\r\n",
         "gridmosa-convert: PIC.PNG: this picture was given before\r\n"},
        {"a hard link to a given picture",
         {L"Pic.png", L"link.png"},
         "Pic.png -> Pic.map (3 x 2, 2 transparent)\r\n",
         "gridmosa-convert: link.png: this picture was given before\r\n"},
        {"the map is a picture in other letters",
         {L"d.png", L"D.MAP"},
         "",
         "gridmosa-convert: d.png: the map would replace the picture d.map\r\n"
         "gridmosa-convert: D.MAP: the map would replace the picture D.map\r\n"},
        {"the map is a hard link to a picture",
         {L"e.png", L"other.png"},
         "other.png -> other.map (3 x 2, 2 transparent)\r\n",
         "gridmosa-convert: e.png: the map would replace the picture e.map\r\n"},
        {"two pictures, one map in other letters",
         {L"Pic.png", L"PIC.bmp"},
         "Pic.png -> Pic.map (3 x 2, 2 transparent)\r\n",
         "gridmosa-convert: PIC.bmp: its map PIC.map was already written for another picture\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        for (const wchar_t* name : {L"Pic.png", L"d.png", L"D.MAP", L"e.png", L"other.png"})
            Picture(name);
        Write(L"PIC.bmp", Read(L"Pic.png"));  // a PNG by content: the name is what counts
        ASSERT_TRUE(CreateHardLinkW((folder / L"link.png").c_str(), (folder / L"Pic.png").c_str(),
                                    nullptr));
        ASSERT_TRUE(
            CreateHardLinkW((folder / L"e.map").c_str(), (folder / L"other.png").c_str(), nullptr));
        const std::string picture = Read(L"D.MAP");

        const Finished run = Convert(c.arguments);
        EXPECT_EQ(run.status, 1u);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
        EXPECT_EQ(Read(L"D.MAP"), picture);
        EXPECT_EQ(Read(L"other.png"), picture);
        EXPECT_TRUE(Temporaries().empty());
    }
}

// Another program has the earlier map open without sharing: the save fails,
// names the map, and leaves the earlier map whole and no temporary behind.
TEST_F(ConvertOnWindows, MapHeldOpenByAnotherProgramStaysWhole)
{
    Picture(L"a.png");
    Write(L"a.map", "earlier map");
    const HANDLE held = CreateFileW((folder / L"a.map").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Finished blocked = Convert({L"a.png"});
    CloseHandle(held);
    EXPECT_EQ(blocked.status, 1u);
    EXPECT_EQ(blocked.out, "");
    EXPECT_EQ(blocked.err.rfind("gridmosa-convert: a.png: a.map: ", 0), 0u) << blocked.err;
    EXPECT_EQ(Read(L"a.map"), "earlier map");
    EXPECT_TRUE(Temporaries().empty());

    const Finished free = Convert({L"a.png"});
    EXPECT_EQ(free.status, 0u) << free.err;
    EXPECT_EQ(Read(L"a.map").size(), 4u + 2 * 6);
}

// Ctrl-C in the console stops the run as SIGINT does on Linux: no new picture
// is started, what was converted but not saved is discarded with its
// temporary, the maps saved stay whole, and the status is 128 + 2.
TEST_F(ConvertOnWindows, CtrlCStopsTheRunAndKeepsWhatIsDone)
{
    if (!GetConsoleWindow())
        SKIP_WHERE_IT_CANNOT_RUN("no console to press Ctrl-C in (run under script(1) for one)");
    std::vector<std::wstring> pictures;
    Bytes rows;
    for (int y = 0; y < 800; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 800 * 3; ++x)
            rows.push_back(std::uint8_t(x * 7 + y));
    }
    const Bytes png = Png_File(800, 800, 8, 2, rows);
    for (int i = 0; i < 60; ++i) {
        pictures.push_back(L"p" + std::to_wstring(i) + L".png");
        Write(pictures.back(), std::string(png.begin(), png.end()));
    }
    const Finished run = Convert(pictures, [](const fs::path& out) {
        // Until the first map is reported: a limit only for a hang.
        DWORD waited = 0;
        for (; Read_All(out).empty() && waited < HangLimitSeconds * 1000; waited += 10)
            Sleep(10);
        if (Read_All(out).empty())
            ADD_FAILURE() << "the converter reported no map in " << HangLimitSeconds << " s";
        // The console's Ctrl-C reaches every program attached to it: this one
        // lets it pass (once the converter has started, which would inherit that).
        SetConsoleCtrlHandler(nullptr, TRUE);
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    });
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(nullptr, FALSE);
    EXPECT_EQ(run.status, 130u) << run.err;
    EXPECT_NE(run.err.find("gridmosa-convert: interrupted"), std::string::npos) << run.err;
    int maps = 0;
    for (int i = 0; i < 60; ++i)
        if (fs::exists(folder / (L"p" + std::to_wstring(i) + L".map"))) {
            ++maps;
            EXPECT_EQ(fs::file_size(folder / (L"p" + std::to_wstring(i) + L".map")),
                      4u + 2 * 800 * 800);
        }
    EXPECT_GE(maps, 1);
    EXPECT_LT(maps, 60);
    EXPECT_TRUE(Temporaries().empty());
}

}  // namespace
