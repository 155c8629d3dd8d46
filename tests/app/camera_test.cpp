/*
 * Checks the camera feature in three layers: the line-of-sight geometry, the framing of the serial
 * data, and the test window talking to a simulated camera on a pseudo-terminal. `Report` builds
 * the frames that the last test sends, and `TFrameReader` unpacks the window's answers.
 */
#include <QLabel>

#include "app/camera/quorrel_test_dialog.h"
#include "core/geo/great_circle.h"
#include "gps/ports/comm_pool.h"
#include "platform/byte_stream.h"
#include "support/dialog_script.h"
#include "support/pty_peer.h"
#include "support/test_support.h"

namespace {

// Latitude and longitude are fixed-point degrees scaled by 2^23, height and angles by 2^15. The
// longitude is always 8 and the viewing direction 90, due east. The frame has no closing flag, so
// the callers append '~'.
QByteArray Report(int latitude, int height, int elevationAngle) {
    ByteWriter out;
    out.U8(0x72).Fill(5).I32(latitude << 23).I32(8 << 23).I32(height * 32768).Fill(6);
    return EncodeFrame(out.I32(90 * 32768).I32(elevationAngle * 32768).Data());
}

TEST(LineOfSight, TheThreeCalculationsAgreeWithPlainGeometry) {
    // Looking east on the equator, the radius is the semi-major axis.
    const TObserver observer{{0, 0}, 3000, 90};
    // 12759274 is twice the radius plus the height of 3000, so the root is the length of the
    // tangent to the horizon. The arctangent turns it into a distance along the ground.
    EXPECT_NEAR(LosHorizonDistance(observer, 0).value(), 6378137 * std::atan(std::sqrt(3000. * 12759274) / 6378137),
                0.01);
    EXPECT_FALSE(LosHorizonDistance(observer, 3001));
    EXPECT_NEAR(LosElevationAngle(observer, 1000, 2000), -45, 0.02);
    EXPECT_NEAR(LosElevationAngle(observer, 1000, 4000), 45, 0.03);
    // Looking down 30 degrees, a drop of 1000 takes 1000 / sin 30 = 2000.
    EXPECT_NEAR(LosSlantRange(observer, 2000, -30).value(), 2000, 1);
    EXPECT_NEAR(LosSlantRange(observer, 4000, 30).value(), 2000, 1);
    EXPECT_EQ(LosSlantRange(observer, 2000, -90), 1000);
    // From 3000 metres the horizon lies about 1.76 degrees down, so a view only 0.5 degrees down
    // never meets the ground.
    EXPECT_FALSE(LosSlantRange(observer, 0, -0.5));
}

TEST(CameraFrames, ShareFlagsAndDropWhatIsDamaged) {
    // The published check value of this sequence is 0x906E.
    EXPECT_EQ(EncodeFrame("123456789"), QByteArray("~123456789\x6E\x90"));
    const QByteArray longest(1024, 'x');
    // Four frames must be dropped: the empty one, one with a changed byte, one with an escape
    // character right before the flag, and one of 1025 bytes.
    const QByteArray line = "noise" + EncodeFrame("~}a") + EncodeFrame("second") + "~~" +
                            EncodeFrame("damaged").replace('m', 'n') + EncodeFrame("aborted") + '}' +
                            EncodeFrame(longest) + EncodeFrame(longest + 'x') + EncodeFrame("last") + '~';
    TFrameReader reader;
    QByteArrayList frames;
    // Single bytes force the reader to keep its state between calls.
    for (const char byte : line) frames << reader.Read(QByteArray(1, byte));
    EXPECT_EQ(frames, (QByteArrayList{"~}a", "second", longest, "last"}));
}

TEST(CameraWindow, AnswersReportsWithTheTargetOnTheGround) {
    TPtyPeer camera;
    QuorrelPortSettings.Set(camera.PortName() + ",57600");
    TCvnCommPool pool;
    // Ground height is known only north of the equator, so the report from latitude -47 finds
    // none.
    TQuorrelTestDlg window(nullptr, pool,
                           [](const TLatLong& at) { return at.Latitude > 0 ? std::optional(500.0) : std::nullopt; });
    window.show();
    const auto& error = Child<QLabel>(window, "ErrorLabel");

    camera.Send(Report(-47, 1500, -45) + '~');
    ASSERT_TRUE(WaitUntil([&] { return error.text() == "Missing Elevation Data"; }));
    TDialogScript user;
    user.Message("No Elevation Data");
    Press(window, "FindTargetButton");

    QByteArrayList answers;
    const auto await = [&](int count) {
        // A fresh reader decodes everything received so far, so `count` is the total since the
        // start, not the number of new answers.
        return WaitUntil([&] { return (answers = TFrameReader().Read(camera.Received() + '~')).size() == count; });
    };
    camera.Send(Report(47, 1500, -45) + '~');
    ASSERT_TRUE(await(1));
    ByteReader answer(answers[0]);
    EXPECT_EQ(answer.U8(), 0x11);
    // Braces evaluate from left to right, so the latitude is taken from the stream before the
    // longitude.
    const TLatLong target{answer.I32() / 8388608.0, answer.I32() / 8388608.0};
    EXPECT_NEAR(SolveGeodesic({47, 8}, target).Distance, 1020, 0.1);
    EXPECT_NEAR(SolveGeodesic({47, 8}, target).ForwardAzimuth, 90, 0.01);
    EXPECT_EQ(answer.I32(), 500 * 32768);
    EXPECT_EQ(answer.I32(), 1600);
    EXPECT_TRUE(error.isHidden());
    Screenshot(window, "camera");

    camera.Send(Report(47, -10, -45) + '~');
    ASSERT_TRUE(await(2));
    EXPECT_EQ(error.text(), "Above Horizon");
}

}  // namespace
