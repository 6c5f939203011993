// The root object type and the object list that the game types keep.
//
// Objects are shared by reference (std::shared_ptr) and compared by identity:
// two objects with equal fields are two different elements. A list keeps its
// elements in order; a walk (TListEnum) moves its position on before it hands
// an element out, so the element just returned may leave the list, and
// elements may be appended, while the walk goes on.
#pragma once

#include <memory>

namespace pf {

// Root of every object a list holds. shared_from_this() lets an object keep
// itself alive while a method of its own takes it out of every list.
class TObject : public std::enable_shared_from_this<TObject> {
  public:
    virtual ~TObject() = default;
};

using ObjectRef = std::shared_ptr<TObject>;

class TList;

// A walk over a list from its front.
class TListEnum {
  public:
    // True while the position is not the end.
    bool HasNext() const { return position_ != nullptr; }
    // The element at the position (Null when it has left the list since the
    // walk reached it); the position moves to the element behind it first.
    ObjectRef NextObject();

  private:
    friend class TList;
    struct Link;
    explicit TListEnum(std::shared_ptr<Link> position) : position_(std::move(position)) {}
    std::shared_ptr<Link> position_;
};

class TList {
  public:
    TList() = default;
    ~TList();
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    // Appends `object` behind every element.
    void AddLast(ObjectRef object);
    // Takes out the first element that is the same object: 1 when it took one, else 0.
    int Remove(const ObjectRef& object);
    // Elements now in the list.
    int Count() const { return count_; }
    // A walk from the front; its position is the end when the list is empty.
    TListEnum ObjectEnumerator() const { return TListEnum(first_); }

  private:
    using Link = TListEnum::Link;
    std::shared_ptr<Link> first_;
    Link* last_ = nullptr;
    int count_ = 0;
};

// A new T, all fields at their defaults, appended to `list`; the list is
// created, empty, on first use (how each game type keeps its live objects).
template <class T>
std::shared_ptr<T> NewInList(std::shared_ptr<TList>& list) {
    auto object = std::make_shared<T>();
    if (!list) list = std::make_shared<TList>();
    list->AddLast(object);
    return object;
}

}  // namespace pf
