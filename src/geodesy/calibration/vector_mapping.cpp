/*
 * Turns a view's centre, scale, rotation, size and resolution into two opposite affine transforms,
 * one from longitude and latitude to pixels and one back. A setter that affects them stores its
 * value and has UpdateTransforms rebuild both, so the const conversions only read. A new scale
 * goes through SetScale, which applies the limits and raises the event; the limit setters,
 * ZoomToRect and Assign rely on that. The origin stays out of both transforms and is added or
 * taken off at each conversion.
 */
#include "geodesy/calibration/vector_mapping.h"

#include "platform/numbers.h"

namespace {

constexpr double MetresPerEquatorDegree = 111319.49079327357;
constexpr double MetresAnInch = 0.0254;

constexpr double PolarLatitude = 89.999;
constexpr double LatitudeLimit = 89.99999;

/// Beyond this scale much of the world is in view, and no one latitude should shape it.
constexpr double WorldScale = 25'000'000;
constexpr double WorldAspect = 0.8;
constexpr double MostSqueezedLatitude = 70;

/// A longitude beyond 180 degrees either way, as a pan across the meridian gives, on the turn from -180 to 180.
double OnOneTurn(double longitude) {
    return std::abs(longitude) > 180 ? std::remainder(longitude, 360) : longitude;
}

// At latitude 60 the factor is cos 60 = 0.5, as a degree of longitude is half as long there. From
// 70 degrees on it stays at about 0.34, which keeps 1 / scaleX in UpdateTransforms finite.
double NaturalAspect(double scale, double latitude) {
    if (scale > WorldScale) return WorldAspect;
    return std::cos(DegToRad(std::min(std::abs(latitude), MostSqueezedLatitude)));
}

}  // namespace

void TCvnVectorMapping::SetScreenDpi(int dpi) {
    screenDpi_ = dpi;
    UpdateTransforms();
}

void TCvnVectorMapping::SetRotation(double degrees) {
    rotation_ = degrees;
    UpdateTransforms();
}

void TCvnVectorMapping::SetCentre(const TLatLong& centre) {
    centre_.Latitude = centre.Latitude > PolarLatitude ? LatitudeLimit : std::max(centre.Latitude, -LatitudeLimit);
    centre_.Longitude = OnOneTurn(centre.Longitude);
    UpdateTransforms();
}

void TCvnVectorMapping::SetWidth(int width) {
    width_ = width;
    UpdateTransforms();
}

void TCvnVectorMapping::SetHeight(int height) {
    height_ = height;
    UpdateTransforms();
}

void TCvnVectorMapping::SetScale(double scale) {
    if (minScale_ > 0) scale = std::max(scale, minScale_);
    // Applied last, so the upper limit wins where the two contradict each other.
    if (maxScale_ > 0) scale = std::min(scale, maxScale_);
    if (scale == scale_) return;
    scale_ = scale;
    UpdateTransforms();
    if (OnScaleChange) OnScaleChange();
}

void TCvnVectorMapping::SetMinScale(double scale) {
    minScale_ = scale;
    // Sending the current scale through SetScale again applies the new limit at once; a scale
    // still at 0 is lifted to it.
    SetScale(scale_);
}

void TCvnVectorMapping::SetMaxScale(double scale) {
    maxScale_ = scale;
    SetScale(scale_);
}

void TCvnVectorMapping::SetAspectFactor(double factor) {
    chosenAspect_ = factor;
    UpdateTransforms();
}

void TCvnVectorMapping::SetFixedAspect(bool fixed) {
    if (fixed == fixedAspect_) return;
    fixedAspect_ = fixed;
    // With the factor forgotten, the next fixing freezes the natural one of that moment, in
    // UpdateTransforms.
    if (!fixed) chosenAspect_ = 0;
    UpdateTransforms();
}

void TCvnVectorMapping::ZoomToRect(const TLatLong& a, const TLatLong& b) {
    const double middle = (a.Longitude + b.Longitude) / 2;
    SetCentre({(a.Latitude + b.Latitude) / 2, middle});
    // A box that runs past 180 degrees keeps its width about the centre, which has come back onto the turn.
    const double turn = centre_.Longitude - middle;
    // The second pass makes up for a change of the aspect, which goes with the scale.
    for (const bool firstPass : {true, false}) {
        // For 185 to 195 the middle 190 becomes the centre -170, so turn is -360 and the corners
        // are mapped as -175 and -165.
        const TDoublePoint first = LatLonValuesToScreen(a.Latitude, a.Longitude + turn);
        const TDoublePoint second = LatLonValuesToScreen(b.Latitude, b.Longitude + turn);
        // A box 1600 pixels wide on a target of 800 gives 2, which doubles the denominator of the
        // scale.
        const double excess = std::max(std::abs(first.X - second.X) / width_, std::abs(first.Y - second.Y) / height_);
        // Equal corners give 0 and a target without width gives infinity; neither can serve as a
        // factor. The second pass only zooms out.
        if (!std::isnormal(excess) || (!firstPass && excess < 1)) return;
        const double aspect = aspectFactor_;
        SetScale(scale_ * excess);
        if (aspectFactor_ == aspect) return;
    }
}

TCvnVectorMapping TCvnVectorMapping::OnTurn(int turns) const {
    TCvnVectorMapping copy = *this;
    // Set directly, because SetCentre would bring the longitude back onto the first turn.
    copy.centre_.Longitude += 360.0 * turns;
    copy.UpdateTransforms();
    return copy;
}

void TCvnVectorMapping::Assign(const TCvnVectorMapping& source) {
    screenDpi_ = source.screenDpi_;
    rotation_ = source.rotation_;
    centre_ = source.centre_;
    width_ = source.width_;
    height_ = source.height_;
    origin_ = source.origin_;
    chosenAspect_ = source.chosenAspect_;
    fixedAspect_ = source.fixedAspect_;
    // SetScale returns early when the scale stays the same, so the other values need a rebuild of
    // their own.
    UpdateTransforms();
    SetScale(source.scale_);
}

void TCvnVectorMapping::LatLonToScreen(std::span<const TLatLong> locations, QPointF* points) const {
    const TCvn2dTransform transform = WorldToScreen();
    for (const TLatLong& location : locations) {
        *points++ = ToQPointF(transform.TransformValues(location.Longitude, location.Latitude));
    }
}

TCvn2dTransform TCvnVectorMapping::WorldToScreen() const {
    return TCvn2dTransform(worldToScreen_).Translate(origin_.x(), origin_.y());
}

void TCvnVectorMapping::UpdateTransforms() {
    if (screenDpi_ <= 0 || !(scale_ > 0)) return;
    if (fixedAspect_ && chosenAspect_ <= 0) chosenAspect_ = NaturalAspect(scale_, centre_.Latitude);
    aspectFactor_ = fixedAspect_ ? chosenAspect_ : NaturalAspect(scale_, centre_.Latitude);
    // At 96 dpi and 1:100,000 a pixel covers 0.0254 / 96 * 100,000 = 26.46 metres, which gives
    // about 4207 pixels a degree.
    pixelsPerDegree_ = MetresPerEquatorDegree / (MetresAnInch / screenDpi_ * scale_);

    const double scaleX = pixelsPerDegree_ * aspectFactor_;
    const double scaleY = -pixelsPerDegree_;
    worldToScreen_ = TCvn2dTransform()
                         .Translate(-centre_.Longitude, -centre_.Latitude)
                         .Scale(scaleX, scaleY)
                         .Rotate(-rotation_)
                         .Translate(width_ / 2.0, height_ / 2.0);
    // Undoes the steps of worldToScreen_ in reverse order, so a change to one chain needs its
    // counterpart in the other.
    screenToWorld_ = TCvn2dTransform()
                         .Translate(-width_ / 2.0, -height_ / 2.0)
                         .Rotate(rotation_)
                         .Scale(1 / scaleX, 1 / scaleY)
                         .Translate(centre_.Longitude, centre_.Latitude);
}
