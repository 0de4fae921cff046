// The pager: a horizontally paged list that snaps to its pages, with a row of page dots.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/bound_event.h"
#include "platform/handle.h"
#include "platform/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace platform::ui {

/// Pages side by side in a viewport, one page wide each, of which one shows at a time.
///
/// Place it on the viewport object (with a RectLayout and a RectMask, so the other pages are cut
/// away). The pages are the active children of `content`, a child of the viewport: the pager owns the
/// RectLayout placement of `content` and of every page (each page fills one viewport-sized slot, the
/// first at the left), so it follows any window size. It draws nothing; its rectangle takes the presses
/// that fall between the pages' own graphics, so a drag anywhere in the viewport moves the pages.
///
/// A drag moves the pages with the pointer; past the first or the last page they follow at
/// `elasticity` of the pointer's motion (at most half a page) and spring back on release. On release
/// the pages snap to the nearest page or, after a flick faster than `flickSpeed`, to the next or the
/// previous one in the flick's direction, never past the first or the last. Presses that do not move
/// past the drag threshold stay with the buttons on the pages; a drag that begins over a button goes to
/// the pager and that button does not click (UISystem).
///
/// Snaps animate with a tween of the scene's TweenManager over `snapDuration` game seconds. A pager on
/// a scene without an engine (no tweens, no game time) jumps straight to its page and snaps to the
/// nearest page only (no flicks, since there is no clock to time them). Main thread only.
class Pager : public Graphic, public BeginDragReceiver, public DragReceiver, public EndDragReceiver {
public:
    /// Most of a page the pages can be pulled past the first or the last one.
    static constexpr float MaxOvershoot = 0.5f;
    /// Game seconds of pointer motion before the release that a flick's speed is measured over.
    static constexpr float FlickWindow = 0.1f;

    /// The object whose active children are the pages; a child of the pager's object.
    Handle<RectLayout> content;
    /// Optional: the container of the page dots. The pager fills it with one dot per page (objects
    /// named "Dot0", "Dot1"… with an Image), in a centred row unless a layout group there places them.
    Handle<RectLayout> pageIndicator;
    /// The dots' picture (nullptr: plain squares), size and gap, in canvas units.
    std::shared_ptr<Sprite> dotSprite;
    Vector2 dotSize{24, 24};
    float dotSpacing = 16;
    Color currentDotColor = Color::White();
    Color otherDotColor = Color(1, 1, 1, 0.35f);
    /// Game seconds of a snap and its ease.
    float snapDuration = 0.3f;
    Ease snapEase = Ease::OutCubic;
    /// Canvas units per second (in the viewport's own space) above which a release counts as a flick.
    float flickSpeed = 1000;
    /// Share of the pointer's motion the pages follow past the first or the last page: 0 holds them at
    /// the ends, 1 lets them follow (up to MaxOvershoot). Values outside 0…1 are clamped.
    float elasticity = 0.3f;
    /// Runs with the new page index (0 = the first) when the current page changes: when a release or
    /// GoToPage picks another page (before its animation plays), or when RefreshLayout finds fewer pages
    /// than the current index. Listeners may call GoToPage; it takes over from the snap under way.
    BoundEvent<float> onPageChanged;

    /// Moves `page` under `content` as the last page and refreshes the layout (see RefreshLayout). A
    /// page without a RectLayout gets one. Without `content` nothing changes and the call is logged.
    void AddPage(SceneObject& page);
    /// Counts the pages again, places them and rebuilds the dots: call it after adding, removing,
    /// activating or deactivating pages other than through AddPage. A current page past the new last one
    /// moves to the last (at once, no animation).
    void RefreshLayout();
    /// Pages as of the last AddPage or RefreshLayout.
    int PageCount() const { return static_cast<int>(pages_.size()); }
    /// The page shown or being snapped to; 0 when there are no pages.
    int CurrentPage() const { return current_; }
    /// Makes `index` the current page, with a snap (animate) or at once. An index outside the pages is
    /// clamped to them, with a warning. Ends a drag under way without a snap of its own.
    void GoToPage(int index, bool animate = true);
    /// GoToPage of the next / previous page, animated; nothing at the last / first page.
    void NextPage();
    void PreviousPage();

    /// Where the pages stand, in pages: 0 shows the first page, 1 the second; between them while a drag
    /// or a snap moves them, below 0 or above the last index while pulled past an end.
    float ScrollPosition() const { return position_; }
    /// True while a pointer drags the pages.
    bool IsDragging() const { return dragging_; }
    /// True while a snap animates.
    bool IsSnapping() const { return snap_.IsActive(); }

    void OnBeginDrag(PointerInfo& e) override;
    void OnDrag(PointerInfo& e) override;
    void OnEndDrag(PointerInfo& e) override;

protected:
    void PopulateMesh(VertexList&, const Rect&) override {}
    void OnDisabled() override;

private:
    struct Sample {
        double time;
        float x;
    };
    /// The page the pages come to rest at when released at `position_` with `speed` (units/s).
    int ReleaseTarget(float speed) const;
    void SnapTo(int page, bool animate);
    void SetCurrent(int page);
    /// Writes position_ into the content's anchors.
    void ApplyPosition();
    void RebuildDots();
    void ColourDots();
    /// The pointer's x in the viewport's own space; nullopt when that cannot be known.
    std::optional<float> LocalX(const PointerInfo& e, Vector2 screen) const;
    /// The shown position for a position the pointer asks for, and back.
    float Elastic(float raw) const;
    float Inelastic(float shown) const;
    double Now() const;
    void AddSample(float x);
    float ReleaseSpeed() const;

    std::vector<Handle<RectLayout>> pages_;
    std::vector<Handle<Image>> dots_;
    Tween snap_;
    float position_ = 0;
    int current_ = 0;
    bool dragging_ = false;
    long long dragPointer_ = 0;
    float dragStartRaw_ = 0;            // the raw position at the press
    float pressX_ = 0;                  // the press, in the viewport's own space
    float pageWidth_ = 0;               // the viewport's width at the drag's start
    std::array<Sample, 32> samples_{};  // a ring of one sample per frame of the drag, press first
    size_t sampleCount_ = 0;            // samples added since the drag began
    bool warnedNoContent_ = false;
};

}  // namespace platform::ui
