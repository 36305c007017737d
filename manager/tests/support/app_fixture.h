#pragma once
// A scratch program folder for the application object: Setting.dat, Languages\,
// Skins\ and the program path pointing there, and a CTollvaneApp built for the test.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <memory>
#include <string>

#include "ProgramPath.h"
#include "TollvaneApp.h"
#include "qvtest/msgbox.h"

class ScratchProgramFolder {
public:
    ScratchProgramFolder();
    ~ScratchProgramFolder();
    const std::string& Dir() const { return dir_; }  // ends in a backslash
    std::string operator/(const std::string& name) const { return dir_ + name; }
    void Write(const std::string& relative, const std::string& text) const;
    void MakeDir(const std::string& relative) const;
    void Remove(const std::string& relative) const;

private:
    std::string dir_;
};

// The settings of the shipped Setting.dat, with the fixture's own identity so
// that registry tests never touch the build identity's keys.
extern const char kTestSettings[];
extern const char kTestVendor[];
extern const char kTestProduct[];
extern const char kTestAppName[];

// An application object for the folder (program path and settings file),
// with the fixture's identity and the default zone colours.
std::unique_ptr<CTollvaneApp> MakeTestApp(const ScratchProgramFolder& folder);

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A language file with LANG_INFO and the given extra lines.
    void WriteLanguage(const std::string& file, const std::string& name, int code,
                       const std::string& extra = "");
    void DeleteRegistry();

    ScratchProgramFolder folder;
    std::unique_ptr<CTollvaneApp> app;
    qvtest::MessageBoxRecorder boxes;
};
