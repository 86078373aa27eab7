#include "ui/SingletonScriptableObject.h"

#include <gtest/gtest.h>
#include <memory>

namespace orvane {
namespace {

class Palette : public SingletonScriptableObject<Palette> {
public:
    explicit Palette(int number) : tag(number) {}
    int tag;
};

class Other : public ScriptableObject {};

TEST(SingletonScriptableObjectTest, FindsTheFirstLoadedAssetOfItsTypeAndForgetsItWhenUnloaded) {
    LoadedAssets::UnloadAll();
    LoadedAssets::Load(std::make_unique<Other>());
    EXPECT_EQ(Palette::Instance(), nullptr);

    LoadedAssets::Load(std::make_unique<Palette>(1));
    LoadedAssets::Load(std::make_unique<Palette>(2));
    ASSERT_NE(Palette::Instance(), nullptr);
    EXPECT_EQ(Palette::Instance()->tag, 1);

    LoadedAssets::UnloadAll();
    EXPECT_EQ(Palette::Instance(), nullptr);
    LoadedAssets::Load(std::make_unique<Palette>(3));
    EXPECT_EQ(Palette::Instance()->tag, 3);
    LoadedAssets::UnloadAll();
}

} // namespace
} // namespace orvane
