#include "platform/list.h"

namespace pf {

// A link owns the one behind it; the end of the list is no link. A link that
// leaves the list drops its element but keeps pointing at the link that stood
// behind it, so a walk standing on it returns Null once and then goes on there.
struct TListEnum::Link {
    ObjectRef value;
    std::shared_ptr<Link> next;
};

ObjectRef TListEnum::NextObject() {
    if (!position_) return nullptr;
    ObjectRef value = position_->value;
    position_ = position_->next;
    return value;
}

TList::~TList() {
    // Unlinks one link at a time, so a long list is not freed by deep recursion.
    while (first_) first_ = std::move(first_->next);
}

void TList::AddLast(ObjectRef object) {
    auto link = std::make_shared<Link>();
    link->value = std::move(object);
    Link* added = link.get();
    if (last_ != nullptr) {
        last_->next = std::move(link);
    } else {
        first_ = std::move(link);
    }
    last_ = added;
    ++count_;
}

int TList::Remove(const ObjectRef& object) {
    Link* before = nullptr;
    for (Link* link = first_.get(); link != nullptr; before = link, link = link->next.get()) {
        if (link->value.get() != object.get()) continue;
        std::shared_ptr<Link>& owner = before != nullptr ? before->next : first_;
        const std::shared_ptr<Link> self = owner;  // alive until its element is dropped
        owner = link->next;
        if (link == last_) last_ = before;
        // `link->next` stays: a walk standing here goes on behind it.
        link->value.reset();
        --count_;
        return 1;
    }
    return 0;
}

}  // namespace pf
