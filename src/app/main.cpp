#include "app/main_window.h"
#include "app/startup.h"
#include "core/ui/message_box.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    int status = EXIT_FAILURE;
    ReportErrors([&] {
        PrepareProgram(QApplication::arguments());
        TCorvane45Main window;
        window.Start();
        status = QApplication::exec();
    });
    return status;
}
