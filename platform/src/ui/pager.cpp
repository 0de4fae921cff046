// The pager: drags, snaps, page placement and page dots.
#include "platform/ui/pager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"

namespace platform::ui {

namespace {

/// Seconds a pointer sample stands for when every sample of a release fell in one frame and the scene
/// reports no frame time.
constexpr double FallbackFrameSeconds = 1.0 / 60.0;

}  // namespace

// --- pages -----------------------------------------------------------------------------------------

void Pager::AddPage(SceneObject& page) {
    RectLayout* box = content.Get();
    if (!box) {
        log::Error("[Pager::AddPage] '{0}' has no content to put page '{1}' in", Object().Name(),
                   page.Name());
        return;
    }
    Transform& t = page.GetTransform();
    if (t.Parent() == &box->GetTransform())
        t.SetAsLastSibling();
    else
        t.SetParent(&box->GetTransform());  // refuses (and logs) a page that holds the content itself
    RefreshLayout();
}

void Pager::RefreshLayout() {
    pages_.clear();
    RectLayout* box = content.Get();
    if (!box && !warnedNoContent_) {
        log::Warning("[Pager::RefreshLayout] '{0}' has no content; it shows no pages", Object().Name());
        warnedNoContent_ = true;
    }
    if (box) {
        for (Transform* child : box->GetTransform().Children()) {
            SceneObject& o = child->Object();
            if (!o.ActiveSelf() || o.IsDestroyRequested())
                continue;
            RectLayout* rt = o.GetComponent<RectLayout>();
            pages_.emplace_back(rt ? rt : &o.AddComponent<RectLayout>());
        }
    }
    // page i fills the i-th viewport-wide slot of the content, which is one viewport wide itself
    for (size_t i = 0; i < pages_.size(); ++i) {
        RectLayout& page = *pages_[i];
        const float at = static_cast<float>(i);
        page.SetAnchors({at, 0}, {at + 1, 1});
        page.anchoredPosition = {0, 0};
        page.sizeDelta = {0, 0};
    }
    RebuildDots();
    const int last = std::max(0, PageCount() - 1);
    if (current_ > last) {
        dragging_ = false;
        SnapTo(last, false);
    } else {
        if (!dragging_ && !snap_.IsActive())
            position_ = static_cast<float>(current_);
        ApplyPosition();
    }
}

void Pager::GoToPage(int index, bool animate) {
    if (pages_.empty()) {
        log::Warning("[Pager::GoToPage] '{0}' has no pages to show page {1} of", Object().Name(), index);
        return;
    }
    const int last = PageCount() - 1;
    if (index < 0 || index > last) {
        log::Warning("[Pager::GoToPage] '{0}' has pages 0 to {1}; showing {2} instead of {3}",
                     Object().Name(), last, std::clamp(index, 0, last), index);
        index = std::clamp(index, 0, last);
    }
    dragging_ = false;
    SnapTo(index, animate);
}

void Pager::NextPage() {
    if (current_ + 1 < PageCount())
        GoToPage(current_ + 1, true);
}

void Pager::PreviousPage() {
    if (current_ > 0 && !pages_.empty())
        GoToPage(current_ - 1, true);
}

void Pager::SnapTo(int page, bool animate) {
    snap_.Kill();
    const auto target = static_cast<float>(page);
    TweenManager* tweens = GetScene().Tweens();
    if (animate && tweens && snapDuration > 0 && position_ != target && IsEffective()) {
        snap_ = tweens
                    ->To([this] { return position_; },
                         [this](float v) {
                             position_ = v;
                             ApplyPosition();
                         },
                         target, snapDuration)
                    .SetEase(snapEase)
                    .OnComplete([this, target] {
                        position_ = target;  // exactly, whatever the ease's last step left
                        ApplyPosition();
                    })
                    .BindTo(*this)
                    .SetTarget(this);
    } else {
        position_ = target;
        ApplyPosition();
    }
    SetCurrent(page);  // last: a listener's GoToPage takes over from this snap
}

void Pager::SetCurrent(int page) {
    if (page == current_)
        return;
    current_ = page;
    ColourDots();
    onPageChanged.Invoke(static_cast<float>(page));
}

void Pager::ApplyPosition() {
    RectLayout* box = content.Get();
    if (!box)
        return;
    // the content is the viewport's own rectangle moved left by position_ viewport widths
    box->SetAnchors({-position_, 0}, {1 - position_, 1});
    box->anchoredPosition = {0, 0};
    box->sizeDelta = {0, 0};
}

void Pager::OnDisabled() {
    Graphic::OnDisabled();
    if (dragging_) {
        // the pointer's later events never reach an inactive pager: settle where the drag stands
        dragging_ = false;
        SnapTo(ReleaseTarget(0), false);
    }
    snap_.Kill(true);
}

// --- page dots -------------------------------------------------------------------------------------

void Pager::RebuildDots() {
    RectLayout* box = pageIndicator.Get();
    const size_t want = box ? pages_.size() : 0;
    // dots destroyed by someone else, or left under an earlier container, are dropped
    for (Handle<Image>& dot : dots_) {
        Image* image = dot.Get();
        if (image && (!box || image->GetTransform().Parent() != &box->GetTransform())) {
            image->Object().SetActive(false);
            GetScene().Destroy(image->Object());
            dot.Reset();
        }
    }
    std::erase_if(dots_, [](const Handle<Image>& dot) { return !dot; });
    while (dots_.size() > want) {
        Image& image = *dots_.back();
        image.Object().SetActive(false);  // gone from the layout now, destroyed at the end of the frame
        GetScene().Destroy(image.Object());
        dots_.pop_back();
    }
    while (dots_.size() < want) {
        SceneObject& o = GetScene().CreateObject("Dot" + std::to_string(dots_.size()), &box->GetTransform());
        o.AddComponent<RectLayout>();
        Image& image = o.AddComponent<Image>();
        image.hitTestTarget = false;  // the dots only show; presses go to what lies under them
        dots_.emplace_back(&image);
    }
    const float step = dotSize.x + dotSpacing;
    for (size_t i = 0; i < dots_.size(); ++i) {
        Image& image = *dots_[i];
        image.sprite = dotSprite;
        if (auto* rt = image.GetComponent<RectLayout>()) {
            rt->SetAnchors(Vector2::Half(), Vector2::Half());
            rt->pivot = Vector2::Half();
            rt->sizeDelta = dotSize;
            rt->anchoredPosition = {(static_cast<float>(i) - static_cast<float>(want - 1) * 0.5f) * step, 0};
        }
    }
    ColourDots();
}

void Pager::ColourDots() {
    for (size_t i = 0; i < dots_.size(); ++i)
        if (Image* image = dots_[i].Get())
            image->color = static_cast<int>(i) == current_ ? currentDotColor : otherDotColor;
}

// --- dragging --------------------------------------------------------------------------------------

std::optional<float> Pager::LocalX(const PointerInfo& e, Vector2 screen) const {
    const RectLayout* rt = GetComponent<RectLayout>();
    if (!rt || !rt->GetCanvas() || !e.system)
        return std::nullopt;
    const float scale = rt->GetCanvas()->ScaleFactor();
    if (!(scale > 0))
        return std::nullopt;
    const Vector2 canvas{screen.x / scale, (static_cast<float>(e.system->ScreenHeight()) - screen.y) / scale};
    const auto local = rt->FromCanvas(canvas);
    return local ? std::optional<float>(local->x) : std::nullopt;
}

float Pager::Elastic(float raw) const {
    const float last = static_cast<float>(std::max(0, PageCount() - 1));
    const float give = std::clamp(elasticity, 0.0f, 1.0f);
    if (raw < 0)
        return -std::min(-raw * give, MaxOvershoot);
    if (raw > last)
        return last + std::min((raw - last) * give, MaxOvershoot);
    return raw;
}

float Pager::Inelastic(float shown) const {
    const float last = static_cast<float>(std::max(0, PageCount() - 1));
    const float give = std::clamp(elasticity, 0.0f, 1.0f);
    if (shown < 0)
        return give > 0 ? shown / give : 0.0f;
    if (shown > last)
        return give > 0 ? last + (shown - last) / give : last;
    return shown;
}

void Pager::OnBeginDrag(PointerInfo& e) {
    if (dragging_ || pages_.empty() || !content)
        return;  // a second finger, or nothing to move
    const RectLayout* rt = GetComponent<RectLayout>();
    const auto press = LocalX(e, e.pressPosition);
    if (!rt || !press || !(rt->GetRect().width > 0))
        return;
    snap_.Kill();  // the finger catches the pages where they are
    dragging_ = true;
    dragPointer_ = e.pointerId;
    pageWidth_ = rt->GetRect().width;
    pressX_ = *press;
    dragStartRaw_ = Inelastic(position_);
    // the time of the press is not known here: it counts as made when the drag began
    sampleCount_ = 0;
    AddSample(pressX_);
}

void Pager::OnDrag(PointerInfo& e) {
    if (!dragging_ || e.pointerId != dragPointer_)
        return;
    const auto x = LocalX(e, e.position);
    if (!x)
        return;
    position_ = Elastic(dragStartRaw_ - (*x - pressX_) / pageWidth_);
    ApplyPosition();
    AddSample(*x);
}

void Pager::OnEndDrag(PointerInfo& e) {
    if (!dragging_ || e.pointerId != dragPointer_)
        return;
    dragging_ = false;
    float speed = 0;
    if (!e.cancelled)
        if (const auto x = LocalX(e, e.position)) {
            position_ = Elastic(dragStartRaw_ - (*x - pressX_) / pageWidth_);
            AddSample(*x);
            speed = ReleaseSpeed();
        }
    SnapTo(ReleaseTarget(speed), true);
}

int Pager::ReleaseTarget(float speed) const {
    const int last = std::max(0, PageCount() - 1);
    int target = static_cast<int>(std::lround(position_));
    if (speed != 0 && std::fabs(speed) >= flickSpeed) {
        // the pointer moving left brings the next page in
        target = speed < 0 ? static_cast<int>(std::floor(position_)) + 1
                           : static_cast<int>(std::ceil(position_)) - 1;
    }
    return std::clamp(target, 0, last);
}

double Pager::Now() const {
    const Time* time = GetScene().GetTime();
    return time ? time->GameTime() : 0.0;
}

void Pager::AddSample(float x) {
    const double now = Now();
    // one sample per frame (the latest position), but never in place of the press
    if (sampleCount_ >= 2) {
        Sample& previous = samples_[(sampleCount_ - 1) % samples_.size()];
        if (previous.time == now) {
            previous.x = x;
            return;
        }
    }
    samples_[sampleCount_ % samples_.size()] = {now, x};
    ++sampleCount_;
}

float Pager::ReleaseSpeed() const {
    const Time* time = GetScene().GetTime();
    if (!time || sampleCount_ == 0)
        return 0;  // no clock: no flicks
    const double now = time->GameTime();
    const size_t size = samples_.size();
    const size_t first = sampleCount_ > size ? sampleCount_ - size : 0;
    const Sample& last = samples_[(sampleCount_ - 1) % size];
    for (size_t i = first; i < sampleCount_; ++i) {
        const Sample& s = samples_[i % size];
        if (now - s.time > FlickWindow + 1e-6)
            continue;
        const double frame = time->DeltaTime() > 0 ? time->DeltaTime() : FallbackFrameSeconds;
        const double dt = std::max(last.time - s.time, frame);
        return static_cast<float>((last.x - s.x) / dt);
    }
    return 0;
}

}  // namespace platform::ui
