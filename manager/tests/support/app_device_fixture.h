#pragma once
// A device test with the application around its disks: the library loaded
// from beside this program, then a scratch program folder with the test
// settings and the shipped English texts, which the program path names from
// then on, and the class library's boxes going to the recorder.
#include <afxwin.h>

#include <memory>

#include "DeviceManager.h"
#include "ProgramPath.h"
#include "TollvaneApp.h"
#include "app_fixture.h"
#include "device_fixture.h"
#include "qvtest/msgbox.h"

template <class App>
class SimAppTest : public SimDeviceTest {
protected:
    SimAppTest() : app(new App), dm(app->GetDeviceManager()) {}
    void SetUp() override {
        SimDeviceTest::SetUp();
        ASSERT_TRUE(dm.LoadAndInit()) << dm.GetError();
        // The library is loaded: from here on the program folder is the scratch one.
        folder.reset(new ScratchProgramFolder);
        folder->Write("Setting.dat", kTestSettings);
        folder->MakeDir("Languages");
        folder->Write("Languages\\English.ini",
                      ReadFileBytes(QV_MANAGER_DATA_DIR "\\Languages\\English.ini"));
        SetProgramPath((*folder / "Tollvane.exe").c_str());
        app->SetSettingsPath((*folder / "Setting.dat").c_str());
        ASSERT_TRUE(app->InitLanguage());
        AfxSetMessageBoxProc(&qvtest::MessageBoxRecorder::Proc);
    }
    void TearDown() override {
        AfxSetMessageBoxProc(nullptr);
        SetProgramPath("");
        folder.reset();
        SimDeviceTest::TearDown();
    }

    std::unique_ptr<App> app;
    CDeviceManager& dm;
    std::unique_ptr<ScratchProgramFolder> folder;
};
