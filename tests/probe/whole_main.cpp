#include <QApplication>

#include "app/startup.h"
#include "probe/probe.h"

// Every command, with the whole program behind it; the lean probe hands over the commands that it does not hold.
int main(int argc, char** argv) {
    PrepareStreams();
    const QApplication application(argc, argv);
    return RunCommand([](const QStringList& arguments) { PrepareProgram({arguments.front()}); });
}
