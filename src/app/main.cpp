#include "app/main_window.h"
#include "app/startup.h"
#include "core/profile/app_profile.h"
#include "core/ui/message_box.h"
#include "core/ui/splash_screen.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    int status = EXIT_FAILURE;
    ReportErrors([&] {
        PrepareProgram(QApplication::arguments());
        if (!GetAppProfile().ConfirmStart()) return;
        auto splash = ShowSplashScreen();
        TCorvane45Main window;
        window.Start();
        splash.reset();
        status = QApplication::exec();
    });
    return status;
}
