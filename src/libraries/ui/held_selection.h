#pragma once

#include <memory>
#include <vector>

#include "core/library/folder_tree.h"

/// The items chosen before a question, kept in memory while it waits. Another window or the handheld's folder may
/// delete some of them meanwhile, and a new item made then must not be taken for one of them at its old address.
class THeldSelection {
public:
    THeldSelection(const TFolderTree& tree, const std::vector<TItemId>& items) : tree_(tree), held_(tree.Hold(items)) {}
    template <class Item>
    THeldSelection(const TItemTree<Item>& tree, const std::vector<Item*>& items)
        : THeldSelection(tree, std::vector<TItemId>(items.begin(), items.end())) {}

    /// Those chosen that are still in the tree, in the order chosen.
    std::vector<TItemId> Remaining() const {
        std::vector<TItemId> items;
        for (const std::shared_ptr<void>& item : held_) {
            if (tree_.FolderOf(item.get())) items.push_back(item.get());
        }
        return items;
    }

private:
    const TFolderTree& tree_;
    std::vector<std::shared_ptr<void>> held_;
};
