#include "platform/list.h"

namespace pf {

// A link owns the one behind it; the end of the list is no link. A link that
// leaves the list drops its element but keeps pointing at the link that stood
// behind it, so a walk standing on it returns Null once and then goes on there.
struct TListEnum::Link {
    ObjectRef value;
    std::shared_ptr<Link> next;
    Link* previous = nullptr;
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
    link->previous = last_;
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
    for (Link* link = first_.get(); link != nullptr; link = link->next.get()) {
        if (link->value.get() != object.get()) continue;
        std::shared_ptr<Link> self = link->previous ? link->previous->next : first_;
        if (link->next) link->next->previous = link->previous;
        if (link == last_) last_ = link->previous;
        if (link->previous != nullptr) {
            link->previous->next = link->next;
        } else {
            first_ = link->next;
        }
        // `link->next` stays: a walk standing here goes on behind it.
        link->value.reset();
        link->previous = nullptr;
        --count_;
        return 1;
    }
    return 0;
}

}  // namespace pf
