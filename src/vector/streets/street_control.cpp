/*
 * Wraps an outside street-map control, bound at run time by its component name, and turns failed
 * calls into EStreetMap. The control itself holds the view: the size, extent and switches set here
 * decide what GetView, Draw and Query later work on. Draw does not set the view size, so
 * SetViewSize has to come first.
 */
#include "vector/streets/street_control.h"

#include <QVarLengthArray>

namespace {

/// The longest query answer that is read.
constexpr std::int32_t MostQueryBytes = 64 * 1024;

}  // namespace

TStreetControl::TStreetControl(const QString& component) : component_(component) {
    TComponentLibrary library(component);
    library.Bind(calls_.Create, "StreetCreate");
    library.Bind(calls_.Destroy, "StreetDestroy");
    library.Bind(calls_.SetSwitch, "StreetSetSwitch");
    library.Bind(calls_.GetSwitch, "StreetGetSwitch");
    library.Bind(calls_.SetNumber, "StreetSetNumber");
    library.Bind(calls_.SetText, "StreetSetText");
    library.Bind(calls_.SetViewSize, "StreetSetViewSize");
    library.Bind(calls_.SetExtent, "StreetSetExtent");
    library.Bind(calls_.GetView, "StreetGetView");
    library.Bind(calls_.ShowWhole, "StreetShowWhole");
    library.Bind(calls_.ShowFindDialog, "StreetShowFindDialog");
    library.Bind(calls_.DrawTo, "StreetDrawTo");
    library.Bind(calls_.Query, "StreetQuery");
    // Pairs the handle with its destroy function; a null handle is not passed to it.
    control_ = {calls_.Create(), calls_.Destroy};
    if (!control_) throw EStreetMap(QString("The component \"%1\" could not be started.").arg(component));
}

// The switch, number and text methods pass the property's name as the call, so a failure there
// reads like "failed in Mapmode (2)".
void TStreetControl::Check(std::int32_t status, const char* call) const {
    if (status != 0)
        throw EStreetMap(QString("The component \"%1\" failed in %2 (%3).").arg(component_, call).arg(status));
}

bool TStreetControl::GetSwitch(const char* name) const {
    std::int32_t on = 0;
    Check(calls_.GetSwitch(control_.get(), name, &on), name);
    return on != 0;
}

void TStreetControl::SetSwitch(const char* name, bool on) {
    Check(calls_.SetSwitch(control_.get(), name, on ? 1 : 0), name);
}

// Colours travel this way too: a double holds every 32-bit integer exactly, so 0x00FF0000 arrives
// as 16711680.
void TStreetControl::SetNumber(const char* name, double value) {
    Check(calls_.SetNumber(control_.get(), name, value), name);
}

void TStreetControl::SetText(const char* name, const QString& value) {
    Check(calls_.SetText(control_.get(), name, value.toUtf8().constData()), name);
}

void TStreetControl::SetViewSize(QSize size) {
    Check(calls_.SetViewSize(control_.get(), size.width(), size.height()), "SetViewSize");
}

void TStreetControl::SetExtent(const TLatLongBox& extent) {
    // West and north come before east and south; all four are doubles, so the compiler would not
    // notice a swap.
    Check(calls_.SetExtent(control_.get(), extent.West, extent.North, extent.East, extent.South), "SetExtent");
}

TLatLongBox TStreetControl::GetView() const {
    TLatLongBox view;
    Check(calls_.GetView(control_.get(), &view.West, &view.North, &view.East, &view.South), "GetView");
    // One sum tests all four edges for NaN and infinity. A returned box has a positive height and
    // width; one from 170 east to -170 is refused, as its east is below its west.
    if (!std::isfinite(view.West + view.North + view.East + view.South) || view.North <= view.South ||
        view.East <= view.West) {
        throw EStreetMap(QString("The component \"%1\" gave no usable view.").arg(component_));
    }
    return view;
}

void TStreetControl::ShowWhole() {
    Check(calls_.ShowWhole(control_.get()), "ShowWhole");
}

void TStreetControl::ShowFindDialog() {
    Check(calls_.ShowFindDialog(control_.get()), "ShowFindDialog");
}

QImage TStreetControl::Draw(QSize size) {
    QImage image(size.expandedTo({1, 1}), QImage::Format_RGB32);
    if (image.isNull())
        throw EStreetMap(QString("No memory for a picture of %1 x %2.").arg(size.width()).arg(size.height()));
    // A new QImage holds uninitialised pixels, so whatever the control leaves undrawn shows as
    // grey.
    image.fill(QColor(192, 192, 192));
    // The stride counts pixels, not bytes. RGB32 takes 4 bytes a pixel, so a row of 101 pixels has
    // 404 bytes and a stride of 101.
    Check(calls_.DrawTo(control_.get(), reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                        static_cast<std::int32_t>(image.bytesPerLine() / 4)),
          "DrawTo");
    return image;
}

QString TStreetControl::Query(const TLatLong& position, double radius) {
    QVarLengthArray<char, 1024> buffer(1024);
    std::int32_t length = 0;
    Check(calls_.Query(control_.get(), position.Longitude, position.Latitude, radius, buffer.data(),
                       static_cast<std::int32_t>(buffer.size()), &length),
          "Query");
    // An answer of 3000 bytes is fetched again into 3001, leaving room for the NUL. At 65536 or
    // more there is no second call, and the first 1023 bytes at most are kept.
    if (length >= buffer.size() && length < MostQueryBytes) {
        buffer.resize(length + 1);
        Check(calls_.Query(control_.get(), position.Longitude, position.Latitude, radius, buffer.data(),
                           static_cast<std::int32_t>(buffer.size()), &length),
              "Query");
    }
    buffer.back() = '\0';
    return QString::fromUtf8(buffer.data(), qstrnlen(buffer.data(), buffer.size()));
}
