#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "common/CloseNotify.h"
#include "common/InterfacePtr.h"
#include "common/Ref.h"

namespace {

class IWidget : public virtual Common::IRef {
public:
    virtual int Value() = 0;
};

// Counts destructions so tests can tell when an object is really gone.
class WidgetImpl : public IWidget, public virtual Common::RefImpl, public CloseNotify<IWidget> {
public:
    explicit WidgetImpl(int* destroyed, bool throwOnDestroy = false)
        : destroyed_(destroyed), throwOnDestroy_(throwOnDestroy)
    {
        SetOwner(this);
    }
    ~WidgetImpl() noexcept(false) override
    {
        ++*destroyed_;
        if (throwOnDestroy_)
            throw std::runtime_error("destructor failed");
    }
    int Value() override { return 7; }

private:
    int* destroyed_;
    bool throwOnDestroy_;
};

TEST(RefImpl, CountsFromZeroAndDestroysOnLastRelease)
{
    int destroyed = 0;
    IWidget* widget = new WidgetImpl(&destroyed);
    EXPECT_EQ(widget->AddRef(), 1);
    EXPECT_EQ(widget->AddRef(), 2);
    widget->Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(widget->Value(), 7);
    widget->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefImpl, ReleaseWithoutReferenceDestroysNothing)
{
    int destroyed = 0;
    auto* widget = new WidgetImpl(&destroyed);
    widget->Release();  // count goes to -1
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(widget->RefCount(), -1);
    EXPECT_EQ(widget->AddRef(), 0);
    delete static_cast<Common::RefImpl*>(widget);
}

TEST(RefImpl, ThrowingDestructorDoesNotReachTheCaller)
{
    int destroyed = 0;
    IWidget* widget = new WidgetImpl(&destroyed, true);
    widget->AddRef();
    EXPECT_NO_THROW(widget->Release());
    EXPECT_EQ(destroyed, 1);
}

TEST(InterfacePtr, HoldsExactlyOneReference)
{
    int destroyed = 0;
    auto* impl = new WidgetImpl(&destroyed);
    {
        Common::InterfacePtr<IWidget> first(impl);
        EXPECT_EQ(impl->RefCount(), 1);
        {
            Common::InterfacePtr<IWidget> copy(first);
            EXPECT_EQ(impl->RefCount(), 2);
            Common::InterfacePtr<IWidget> assigned;
            assigned = copy;
            EXPECT_EQ(impl->RefCount(), 3);
            EXPECT_EQ(assigned->Value(), 7);
        }
        EXPECT_EQ(impl->RefCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(InterfacePtr, SelfAssignmentKeepsTheOnlyReference)
{
    int destroyed = 0;
    Common::InterfacePtr<IWidget> holder(new WidgetImpl(&destroyed));
    IWidget* raw = holder;
    holder = raw;
    holder = holder;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(holder->Value(), 7);
}

TEST(InterfacePtr, HandsOverFromOneObjectToAnother)
{
    int firstDestroyed = 0;
    int secondDestroyed = 0;
    Common::InterfacePtr<IWidget> holder(new WidgetImpl(&firstDestroyed));
    holder = new WidgetImpl(&secondDestroyed);
    EXPECT_EQ(firstDestroyed, 1);
    EXPECT_EQ(secondDestroyed, 0);
    holder = nullptr;
    EXPECT_EQ(secondDestroyed, 1);
    EXPECT_EQ(holder.Get(), nullptr);
}

TEST(InterfacePtr, EmptyHolderCallsNothing)
{
    Common::InterfacePtr<IWidget> empty;
    EXPECT_EQ(empty.Get(), nullptr);
    Common::InterfacePtr<IWidget> fromNull(nullptr);
    EXPECT_EQ(fromNull.Get(), nullptr);
}

std::vector<std::pair<int, IWidget*>> calls;
void FirstCallback(IWidget* owner) { calls.emplace_back(1, owner); }
void SecondCallback(IWidget* owner) { calls.emplace_back(2, owner); }

TEST(CloseNotify, CallsEveryCallbackInConnectionOrderWithTheOwner)
{
    int destroyed = 0;
    Common::InterfacePtr<IWidget> holder(new WidgetImpl(&destroyed));
    auto* impl = dynamic_cast<WidgetImpl*>(holder.Get());
    calls.clear();
    impl->NotifyClose();
    EXPECT_TRUE(calls.empty());

    impl->SetCloseCallback(&FirstCallback);
    impl->SetCloseCallback(&SecondCallback);
    impl->NotifyClose();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(1, holder.Get()));
    EXPECT_EQ(calls[1], std::make_pair(2, holder.Get()));
    EXPECT_EQ(impl->RefCount(), 1);  // notification does not touch the count
}

}  // namespace
