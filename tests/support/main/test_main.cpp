#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>

#include <csignal>
#include <cstdarg>

#include "core/ui/theme.h"
#include "platform/component_library.h"
#include "platform/user_folders.h"
#include "support/dialog_script.h"
#include "support/environment.h"
#include "support/sound_log.h"
#include "support/test_support.h"

namespace {

class TFreshStart : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { UseEmptyHome(); }
    void OnTestEnd(const testing::TestInfo&) override { Settle(); }
};

/// Starts an X server that ends with this process, so that tests side by side never fight over focus and pointer.
void UsePrivateDisplay() {
    int channel[2];
    if (pipe(channel) != 0) std::abort();
    if (fork() == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(1);
        execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(channel[1]).c_str(), "-screen", "0", "1920x1080x24",
               "-nolisten", "tcp", "-noreset", nullptr);
        _exit(1);
    }
    close(channel[1]);
    QFile answer;
    answer.open(channel[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const QByteArray number = answer.readLine().trimmed();
    if (number.isEmpty()) qFatal("Xvfb did not start");
    qputenv("DISPLAY", ':' + number);
    qputenv("QT_QPA_PLATFORM", "xcb");
}

void DropOffscreenChatter(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (!message.startsWith("This plugin does not support")) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

#if defined(__SANITIZE_THREAD__)
extern "C" int __interceptor_clone(int (*run)(void*), void* stack, int flags, void* argument, int* parentTid, void* tls,
                                   pid_t* childTid);

/// QProcess starts its child as vfork does, in this process's memory until the child execs. ThreadSanitizer's clone
/// then runs its after-fork steps for the child in that shared memory as well as for the parent, and the thread that
/// started the child goes on ignoring every lock it takes, so that races are reported between accesses that one mutex
/// orders. A child with memory of its own keeps the sanitizer's records whole; it still starts as QProcess expects.
extern "C" int clone(int (*run)(void*), void* stack, int flags, void* argument, ...) noexcept {
    va_list rest;
    va_start(rest, argument);
    auto* parentTid = va_arg(rest, int*);
    auto* tls = va_arg(rest, void*);
    auto* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if (!(flags & CLONE_THREAD)) flags &= ~(CLONE_VM | CLONE_VFORK);
    return __interceptor_clone(run, stack, flags, argument, parentTid, tls, childTid);
}
#endif

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    UseEmptyHome();
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const QByteArray program(argv[0]); program.endsWith("journeys_tests") || program.endsWith("endurance_tests"))
        UsePrivateDisplay();
    // Without a session bus, the bus library starts one by forking a helper from the thread that first asks for it
    // (the accessibility bridge, as the first window shows). Under the address sanitizer a child forked while another
    // thread holds the allocator's lock never reaches its exec, and the test waits for it for ever. There is no helper
    // to start here anyway, so the bus fails at once; tests that need a bus start one of their own.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }
    qInstallMessageHandler(DropOffscreenChatter);

    QApplication application(argc, argv);
    ApplyTheme();
    QApplication::setQuitOnLastWindowClosed(false);
    TDialogScript::Install();
    const TSoundLog insteadOfTheLoudspeaker;
    testing::UnitTest::GetInstance()->listeners().Append(new TFreshStart);
    return RUN_ALL_TESTS();
}
