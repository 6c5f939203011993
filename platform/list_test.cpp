// The object list: order, identity, and walks while the list changes.
#include "platform/list.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

// The element type of these tests; `name` is what a script writes for it, and two objects may
// share a name while staying distinct.
struct Named : pf::TObject {
    explicit Named(char n) : name(n) {}
    char name;
};

// Runs a script of space-separated steps on one list and writes what they give:
//   +x  AddLast(x)         -x  Remove(x), writes its result (1 or 0)
//   #   writes Count()     W   starts a new walk
//   n   takes the next element: its name, or _ for Null, or . when HasNext is false
//   *   takes every remaining element as n does, then writes .
// Objects are a..e, plus A, a second object with a's fields.
std::string RunScript(const std::string& script) {
    std::map<char, std::shared_ptr<Named>> objects;
    // Each script gets fresh objects; A is built with name 'a', so it prints like a but is another
    // object, and Remove never matches it against a.
    for (char c : std::string("abcdeA")) objects[c] = std::make_shared<Named>(c == 'A' ? 'a' : c);
    pf::TList list;
    // A walk made here stands at the end of the empty list and stays there whatever is appended,
    // which is why scripts start a walk with W.
    pf::TListEnum walk = list.ObjectEnumerator();
    std::ostringstream out;
    // Writes one step of the walk and returns false at the end, so * loops until it has written
    // the '.'.
    auto take = [&] {
        if (!walk.HasNext()) {
            out << '.';
            return false;
        }
        pf::ObjectRef next = walk.NextObject();
        // Every element a script adds is a Named, so the downcast holds; a Null from NextObject is
        // written as _.
        out << (next ? static_cast<Named&>(*next).name : '_');
        return true;
    };
    std::istringstream in(script);
    std::string step;
    while (in >> step) {
        switch (step[0]) {
            case '+':
                list.AddLast(objects.at(step[1]));
                break;
            case '-':
                out << list.Remove(objects.at(step[1]));
                break;
            case '#':
                out << list.Count();
                break;
            case 'W':
                walk = list.ObjectEnumerator();
                break;
            case 'n':
                take();
                break;
            case '*':
                while (take()) {
                }
                break;
        }
    }
    return out.str();
}

// Traced: in "+a +b +c W n -b *" the n writes a and moves the walk onto b's link, -b writes 1 and
// leaves that link empty, so * writes _ for it, then c, then . for the end.
TEST(List, FollowsTheContract) {
    struct Case {
        const char* what;
        const char* script;
        const char* gives;
    } cases[] = {
        {"a new list is empty", "# W *", "0."},
        {"appends keep order", "+a +b +c # W *", "3abc."},
        {"the same object twice is two elements", "+a +b +a # W *", "3aba."},
        {"remove takes the first identical element", "+a +b +a -a # W *", "12ba."},
        {"remove of an absent element changes nothing", "+a +b -c # W *", "02ab."},
        {"equal fields are not identity", "+a -A # W *", "01a."},
        {"remove of the only element empties", "+a -a # W * -a", "10.0"},
        {"the element just returned may leave", "+a +b +c W n -a *", "a1bc."},
        {"each element removing itself in turn", "+a +b +c W n -a n -b n -c # *", "a1b1c10."},
        {"an append during a walk is met by it", "+a +b W n +c *", "abc."},
        {"not once the walk stands at the end", "+a +b W n n +c * W *", "ab.abc."},
        {"an append to an empty list after the walk began", "W +a * W *", ".a."},
        {"removed where the walk stands: Null once, then on", "+a +b +c W n -b *", "a1_c."},
        {"removed last where the walk stands: Null, then the end", "+a +b W n -b +c *", "a1_."},
        {"a removed element is never met again", "+a +b +c -b W * -a W *", "1ac.1c."},
        {"a later walk meets appends behind removals", "+a +b -a +c W *", "1bc."},
    };
    for (const Case& c : cases) EXPECT_EQ(RunScript(c.script), c.gives) << c.what;
}

// The weak_ptr shows when the object is freed: after a.reset() only the list holds it, and after
// Remove nothing does, though the walk still stands on the link that held it.
TEST(List, AnElementLeavingIsFreedOnceNothingRefersToIt) {
    pf::TList list;
    auto a = std::make_shared<Named>('a');
    std::weak_ptr<Named> watch = a;
    list.AddLast(a);
    pf::TListEnum walk = list.ObjectEnumerator();
    a.reset();
    EXPECT_FALSE(watch.expired()) << "the list holds it";
    list.Remove(watch.lock());
    EXPECT_TRUE(watch.expired()) << "a walk standing on its link does not keep it";
    EXPECT_TRUE(walk.HasNext());
    // That emptied link is still visited once, and gives Null.
    EXPECT_EQ(walk.NextObject(), nullptr);
}

TEST(List, AWalkOutlivingItsListEnds) {
    // The lambda's list is destroyed on return, after one step has moved the walk onto b's link;
    // the walk still holds that link, yields a non-null element from it, then is at the end.
    pf::TListEnum walk = [] {
        pf::TList list;
        list.AddLast(std::make_shared<Named>('a'));
        list.AddLast(std::make_shared<Named>('b'));
        pf::TListEnum w = list.ObjectEnumerator();
        w.NextObject();
        return w;
    }();
    ASSERT_TRUE(walk.HasNext());
    EXPECT_NE(walk.NextObject(), nullptr);
    EXPECT_FALSE(walk.HasNext());
}

}  // namespace
