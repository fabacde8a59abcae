// The slide show's two commands and the values they hand to the window side.
#include <algorithm>

#include "document/QuarnDoc.h"
#include "document/SlideValues.h"

namespace quarn {

CSlideValues::CSlideValues() : CSlideValues(CSettings()) {}

CSlideValues SlideValuesFrom(const CSettings& s)
{
    CSlideValues v(s);
    std::copy(std::begin(s.customColors), std::end(s.customColors), v.customColors.begin());
    return v;
}

void StoreSlideValues(const CSlideValues& v, CSettings& s)
{
    static_cast<CSlideSettings&>(s) = v;
    std::copy(v.customColors.begin(), v.customColors.end(), std::begin(s.customColors));
}

CSlideShowParams MakeSlideShowParams(const CSettings& s, double documentZoom)
{
    CSlideShowParams p;
    p.backColor = s.kindColor != 0 ? s.color : s.infoBackColor;
    p.transparency = s.kindMask == 0 ? s.mask != 0 : s.kindMask == 1;
    if (s.kindRatio != 0) {
        // The store already turns a step outside the table into 100 %; a value
        // set in memory since is treated the same way.
        const size_t step = s.ratio < CQuarnDoc::kZoomSteps.size() ? s.ratio : 3;
        p.zoom = CQuarnDoc::kZoomSteps[step];
    } else {
        p.zoom = documentZoom;
    }
    p.useSpace = s.useSpace != 0;
    p.useLButton = s.useLButton != 0;
    p.useTime = s.useTime != 0;
    // Time is kept as stored: 0 would advance on every pass of the event
    // loop, and a huge value would overflow the milliseconds.
    p.intervalMs = static_cast<int>(std::clamp(s.time, kMinSlideSeconds, kMaxSlideSeconds) * 1000);
    return p;
}

void CQuarnDoc::OnSlideShow()
{
    // The rule is tested again here, right before the window takes over: the
    // show walks the results list and must not start while a read fills it.
    if (!m_ui || !IsIdle() || !m_results.HasImages())
        return;
    CSlideShowParams params = MakeSlideShowParams(m_set, m_dZoom);
    params.applyPalette = [this](CTimImage& image) { ApplyChosenPalette(image); };
    m_ui->RunSlideShow(params);
}

void CQuarnDoc::OnSlideSettings()
{
    if (!m_ui)
        return;
    CSlideValues values = SlideValuesFrom(m_set);
    if (m_ui->EditSlideSettings(values))
        StoreSlideValues(values, m_set);
}

}  // namespace quarn
