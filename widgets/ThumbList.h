#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "metadata/ImageParams.h"
#include "widgets/ThumbReduce.h"
#include "widgets/ThumbView.h"

namespace kn {

// A plain list of images in memory for a thumbnail view to show (pixels, captions and a record
// each), for views whose images belong to nobody else, such as the print window's hidden strips.
// Whoever changes the list tells the views that show it.
class TThumbList : public IThumbSource {
public:
    void Add(const QImage& image, const QString& bottom = QString(),
             const QString& top = QString()) {
        auto item = std::make_unique<Item>();
        item->full = image;
        item->thumbnail = ReduceToThumbnail(image, 120, 120);
        item->top = top;
        item->bottom = bottom;
        items_.push_back(std::move(item));
    }
    void Remove(int index) { items_.erase(items_.begin() + index); }
    void Move(int from, int to) {
        auto item = std::move(items_[from]);
        items_.erase(items_.begin() + from);
        items_.insert(items_.begin() + to, std::move(item));
    }
    void Clear() { items_.clear(); }

    int ThumbCount() const override { return static_cast<int>(items_.size()); }
    QImage ThumbImage(int index) const override { return items_.at(index)->thumbnail; }
    QImage FullImage(int index) const override { return items_.at(index)->full; }
    QSize FullSize(int index) const override { return items_.at(index)->full.size(); }
    const TImageParams& Record(int index) const override { return items_.at(index)->params; }
    QString TopCaption(int index) const override { return items_.at(index)->top; }
    QString BottomCaption(int index) const override { return items_.at(index)->bottom; }

private:
    struct Item {
        QImage full, thumbnail;
        QString top, bottom;
        TImageParams params;
    };
    std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace kn
