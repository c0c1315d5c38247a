/*
 * Keeps shape coverage in an atlas and rasterises again only when something that affects the
 * coverage changes. For a frame, rasteriseChanged first makes the missing rasters on several
 * threads and leaves them in jobs_; prepare then collects them, or rasterises on the spot, and
 * uploads. A slot per node owns its coverage, which nodes with equal keys share, while coverages_
 * refers to it weakly, so a raster lives as long as a slot holds it. sweep lets go of slots that
 * prepare has not touched lately.
 */
#include "Private/ShapeRasterCache.hpp"

#include "Private/FrameGeometry.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform::render {

using geometry::AffineTransform;
using scene::DrawItem;
using scene::Node;
using Clock = std::chrono::steady_clock;

namespace {

// Threads that rasterise shapes together, the frame's own included. Half the cores: a software
// GL's own threads are idle while the frame is recorded, and past eight the gain is small.
const size_t rasterThreads = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, 8);

} // namespace

// Stroke settings take fixed values when there is no stroke, so shapes that differ only in an
// unused line width share a raster. Of the fill, only its presence counts, not its colour.
ShapeKey ShapeKey::of(const scene::ShapeNode& s, double scale)
{
    bool stroked = s.isStroked();
    return {s.path(),
            stroked ? s.lineWidth() : 0,
            stroked ? s.miterLimit() : 0,
            stroked ? s.glowWidth() : 0,
            scale,
            stroked ? s.lineCap() : graphics::LineCap::butt,
            stroked ? s.lineJoin() : graphics::LineJoin::miter,
            s.isAntialiased(),
            s.fillColor().alpha > 0 || bool(s.fillShader()),
            stroked};
}

// Two different keys may have the same hash, so lookups in coverages_ also compare the whole key.
std::uint64_t ShapeKey::hash() const
{
    // Whole words at a time: reshaped paths are hashed every frame.
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
    };
    auto bits = [](double d) {
        std::uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        return v;
    };
    for (const auto& e : path.elements()) {
        mix(std::uint64_t(e.kind));
        for (int i = 0; i < e.pointCount(); ++i) {
            mix(bits(e.points[size_t(i)].x));
            mix(bits(e.points[size_t(i)].y));
        }
    }
    for (double d : {lineWidth, miterLimit, glowWidth, scale})
        mix(bits(d));
    // The small fields share one word without overlapping: cap 1, join 2 and antialiasing alone
    // give 0x10201.
    mix(std::uint64_t(cap) | std::uint64_t(join) << 8 | std::uint64_t(antialiased) << 16 |
        std::uint64_t(filled) << 17 | std::uint64_t(stroked) << 18);
    return h;
}

const ShapeRasterCache::Coverage* ShapeRasterCache::prepare(const scene::ShapeNode& shape, double scale,
                                                            std::uint64_t frame, FrameStats& stats)
{
    auto& slot = slots_[&shape];
    slot.lastFrame = frame;
    // Slots are keyed by address, which a new node can inherit from a destroyed one; the weak
    // owner tells them apart. The coverage returned may be null, so a shape known to draw nothing
    // is not rasterised again either.
    if (slot.owner.lock().get() == &shape && slot.revision == shape.revision() && slot.scale == scale)
        return slot.coverage.get();
    slot.owner = shape.weak_from_this();
    slot.revision = shape.revision();
    slot.scale = scale;
    auto job = ahead_.find(&shape);
    // A node drawn at two scales has a job for one of them only; the other is rasterised below.
    bool ahead = job != ahead_.end() && jobs_[job->second].scale == scale;
    ShapeKey key = ahead ? std::move(jobs_[job->second].key) : ShapeKey::of(shape, scale);
    // Unchanged coverage (only colours moved) keeps its raster.
    if (slot.coverage && slot.coverage->key == key) return slot.coverage.get();
    std::uint64_t hash = key.hash();
    if (auto shared = coverages_[hash].lock(); shared && shared->key == key) {
        slot.coverage = shared;
        return shared.get();
    }
    ShapeRaster raster;
    // The time and count of a raster made ahead are already in the stats, so only the other branch
    // adds to them.
    if (ahead) {
        raster = std::move(jobs_[job->second].result);
        ahead_.erase(job);
    } else {
        auto began = Clock::now();
        raster = rasteriseShape(shape, scale);
        stats.rasterSeconds += std::chrono::duration<double>(Clock::now() - began).count();
        ++stats.shapesRasterised;
    }
    if (raster.coverage.isEmpty()) {
        slot.coverage.reset();
        return nullptr;
    }
    // A node that reshapes every frame keeps its own place when nobody shares it.
    std::shared_ptr<Coverage> made;
    // With a use count of 1 no other node draws from this coverage, so it can be overwritten. Its
    // old entry must go while made->key is still the old key, and before the new entry is stored.
    if (slot.coverage && slot.coverage.use_count() == 1) {
        made = slot.coverage;
        coverages_.erase(made->key.hash());
    } else {
        made = std::make_shared<Coverage>();
    }
    made->key = std::move(key);
    made->bounds = raster.bounds;
    made->pathBox = shape.path().boundingBox();
    auto uploading = Clock::now();
    made->placed.place(atlas_, raster.coverage, true, false);
    stats.uploadSeconds += std::chrono::duration<double>(Clock::now() - uploading).count();
    coverages_[hash] = made;
    slot.coverage = made;
    return made.get();
}

// Makes the same checks as prepare but changes nothing, and returns the key so that prepare need
// not build it again.
std::optional<ShapeKey> ShapeRasterCache::needsRaster(const scene::ShapeNode& shape, double scale)
{
    auto found = slots_.find(&shape);
    const Slot* slot = found != slots_.end() ? &found->second : nullptr;
    if (slot && slot->owner.lock().get() == &shape && slot->revision == shape.revision() &&
        slot->scale == scale)
        return std::nullopt;
    ShapeKey key = ShapeKey::of(shape, scale);
    if (slot && slot->coverage && slot->coverage->key == key) return std::nullopt;
    auto shared = coverages_.find(key.hash());
    if (shared != coverages_.end())
        if (auto coverage = shared->second.lock(); coverage && coverage->key == key) return std::nullopt;
    return key;
}

// Rasterising is the frame's largest CPU cost when many shapes change at once (flames, saws);
// the rasters are independent, so they are made on a few threads before the rest is prepared.
void ShapeRasterCache::rasteriseChanged(const scene::DrawList& list, const AffineTransform& toPixels,
                                        int width, int height, FrameStats& stats,
                                        const std::vector<char>* skip)
{
    // Jobs hold raw node pointers and last frame's rasters, so none may carry over.
    jobs_.clear();
    ahead_.clear();
    pendingKeys_.clear();
    auto consider = [&](const DrawItem& item) {
        if (item.node->kind() != Node::Kind::shape) return;
        const auto& shape = static_cast<const scene::ShapeNode&>(*item.node);
        if (shape.path().isEmpty()) return;
        AffineTransform m = item.transform.concatenating(toPixels);
        if (offTarget(m, shape.contentBounds(), width, height)) return;
        double scale = bucketedScale(deviceScaleOf(m));
        // One job per node, at the first scale met.
        if (ahead_.contains(&shape)) return;
        // pendingKeys_ compares hashes only. A node left out by a mere collision still gets its
        // raster, because prepare compares the full key and makes its own.
        auto key = needsRaster(shape, scale);
        // Equal shapes drawn by several nodes share one raster.
        if (!key || !pendingKeys_.insert(key->hash()).second) return;
        ahead_.emplace(&shape, jobs_.size());
        jobs_.push_back({&shape, scale, std::move(*key), {}});
    };
    const auto& items = list.items();
    for (size_t i = 0; i < items.size(); ++i)
        if (!skip || !(*skip)[i]) consider(items[i]);
    if (!skip) {
        for (const DrawItem& item : list.maskItems())
            consider(item);
    } else {
        // Only the masks of crops that an item still drawn sits in.
        cropUsed_.assign(list.crops().size(), 0);
        // Marks the crop and its ancestors, stopping at one already marked because everything
        // above it is marked too.
        for (size_t i = 0; i < items.size(); ++i)
            if (!(*skip)[i])
                for (int c = items[i].crop; c >= 0 && !cropUsed_[size_t(c)];
                     c = list.crops()[size_t(c)].parent)
                    cropUsed_[size_t(c)] = 1;
        for (size_t c = 0; c < list.crops().size(); ++c)
            if (cropUsed_[c])
                for (size_t m = list.crops()[c].maskBegin; m < list.crops()[c].maskEnd; ++m)
                    consider(list.maskItems()[m]);
    }
    if (jobs_.empty()) return;

    auto began = Clock::now();
    // One thread more for every eight jobs: 7 jobs stay on this thread, 8 use two and 20 use
    // three, up to rasterThreads. Small batches are not worth waking helpers for.
    size_t workers = std::min(rasterThreads, jobs_.size() / 8 + 1);
    if (workers > 1 && !pool_) pool_ = std::make_unique<WorkerPool>(rasterThreads);
    // Each task writes only its own job's result and jobs_ does not grow during the run, so no
    // lock is needed.
    auto work = [this](size_t i) { jobs_[i].result = rasteriseShape(*jobs_[i].shape, jobs_[i].scale); };
    if (pool_)
        pool_->run(jobs_.size(), workers, work);
    else
        for (size_t i = 0; i < jobs_.size(); ++i)
            work(i);
    stats.rasterSeconds += std::chrono::duration<double>(Clock::now() - began).count();
    stats.shapesRasterised += int(jobs_.size());
}

void ShapeRasterCache::sweep(std::uint64_t frame, std::uint64_t staleFrames)
{
    // Slots go first, so coverages they alone held have expired by the next line. With staleFrames
    // 60, a slot last used in frame 100 survives frame 160 and goes in 161. The subtraction is
    // unsigned, so frame must not run backwards.
    std::erase_if(slots_, [&](const auto& entry) { return frame - entry.second.lastFrame > staleFrames; });
    std::erase_if(coverages_, [](const auto& entry) { return entry.second.expired(); });
}

void ShapeRasterCache::clear()
{
    slots_.clear();
    coverages_.clear();
}

} // namespace platform::render
