#pragma once

#include "editor/PluginFolders.h"

#include "LenientXErrors.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

// The editor's or a panel's child component of that name and type; the test fails without one.
template <typename Type = juce::Component>
Type& child (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            if (auto* typed = dynamic_cast<Type*> (c))
                return *typed;

    ADD_FAILURE() << "no child " << name;
    throw std::runtime_error ("missing child");
}

// The message a panel shows.
inline juce::String panelMessage (juce::Component& panel)
{
    return child<juce::Label> (panel, "titleText_").getText();
}

// The editor suites' common ground: the framework's GUI for the suite, the user's documents in
// a temporary HOME and the installer's folders in a temporary common data folder below it.
class EditorFolderFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        installLenientXErrorHandler();
        gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    static void TearDownTestSuite() { gui_.reset(); }

    void SetUp() override
    {
        home_ = std::make_unique<TemporaryHome> ("TarquelEditorTest");
        root_ = home_->getFolder();
        ASSERT_TRUE (root_.isDirectory());
        PluginFolders::setCommonApplicationDataOverride (root_.getChildFile ("common"));

        ASSERT_TRUE (PluginFolders::userPresetFolder().isAChildOf (root_));
        ASSERT_TRUE (PluginFolders::factoryPresetFolder().isAChildOf (root_));
    }

    void TearDown() override
    {
        PluginFolders::setCommonApplicationDataOverride ({});
        if (sessions_ != juce::File())
            sessions_.deleteRecursively (false);
        home_.reset();
    }

    // Points HOME at a new link to the temporary home: the same files, reached by a settings path
    // no editor of this process has opened with, as a later process finds them (a factory copy is
    // remembered per settings file for the rest of the process).
    void startNewSession()
    {
        if (sessions_ == juce::File())
            sessions_ = createTemporaryFolder ("TarquelEditorSessions");
        const auto link = sessions_.getChildFile ("home" + juce::String (++sessionCount_));
        ASSERT_TRUE (root_.createSymbolicLink (link, false));
        ::setenv ("HOME", link.getFullPathName().toRawUTF8(), 1);
    }

    static bool writeText (const juce::File& file, const juce::String& text)
    {
        return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text);
    }

    juce::File root_;

private:
    inline static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
    std::unique_ptr<TemporaryHome> home_;
    juce::File sessions_;
    int sessionCount_ = 0;
};
