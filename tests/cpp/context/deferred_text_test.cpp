/*
 * Checks texts and values whose writers run only when someone reads them or when pending work is
 * flushed. Counters captured by the writers show how often each one ran, which the returned text
 * alone could not tell. Translation scopes decide which pending items a nested finish writes, and
 * write_pending_texts takes the rest.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "context_fixture.hpp"
#include "shared/deferred_text.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"

namespace velmora {
namespace {

using DeferredTexts = testing_support::ContextTest;

// The counter is captured by reference and must outlive the text, while the string is copied into
// the writer.
DeferredTextPtr counted(int& writes, std::string text) {
    return make_deferred_text([&writes, text] {
        ++writes;
        return text;
    });
}

TEST_F(DeferredTexts, WrittenOnceOnFirstReadAndAgainAfterAFailure) {
    int writes = 0;
    bool fail = true;
    const DeferredTextPtr text = make_deferred_text([&] {
        ++writes;
        if (fail) throw std::runtime_error("not yet");
        return std::string("shown");
    });
    EXPECT_EQ(writes, 0);
    // A throwing writer leaves the text unwritten, so the next read runs it again. The count goes
    // to 1 on the failure and 2 on the success, and the third read reuses the kept text.
    EXPECT_THROW(text->text(), std::runtime_error);
    EXPECT_FALSE(text->written());
    fail = false;
    EXPECT_EQ(text->text(), "shown");
    EXPECT_EQ(text->text(), "shown");
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(written_value(Value(std::static_pointer_cast<Object>(text))), Value("shown"));
}

TEST_F(DeferredTexts, ANestedTranslationWritesOnlyWhatItDeferred) {
    int before = 0, outer = 0, inner = 0;
    const DeferredTextPtr earlier = counted(before, "earlier");
    TranslationScope around;
    const DeferredTextPtr own = counted(outer, "outer");
    {
        TranslationScope nested;
        const DeferredTextPtr nested_text = counted(inner, "inner");
        // Only the text made after the nested scope opened is written here. Both older texts stay
        // pending, including the one made before any scope.
        nested.finish();
        EXPECT_TRUE(nested_text->written());
    }
    EXPECT_FALSE(own->written());
    EXPECT_FALSE(earlier->written());
    // The outermost translation leaves its texts for their readers.
    around.finish();
    EXPECT_FALSE(own->written());
    write_pending_texts();
    EXPECT_TRUE(own->written() && earlier->written());
    EXPECT_EQ(before + outer + inner, 3);
    EXPECT_FALSE(texts_pending());
}

TEST_F(DeferredTexts, APendingValueIsWrittenWithThePendingTextsAndOneOfCopiesIsNot) {
    int pending_writes = 0, copied_writes = 0;
    Value source = Value::list({Value(1)});
    // Reads its source when written: it must be written before the source changes.
    const auto pending = make_pending_value([&] {
        ++pending_writes;
        return Value::list(source.items());
    });
    // Built directly rather than through make_pending_value, so it is not among the pending items
    // and the flush passes it by.
    const auto of_copies = std::make_shared<DeferredValue>([&copied_writes] {
        ++copied_writes;
        return Value::list({Value(1)});
    });
    EXPECT_TRUE(texts_pending());
    {
        TranslationScope around;
        TranslationScope nested;
        nested.finish();
        // Made before the nested translation: left for its readers.
        EXPECT_FALSE(pending->written());
    }
    write_pending_texts();
    // The writer holds source by reference. Having run in the flush, it keeps [1]; a first read
    // after this push would give [1, 2].
    source.items().push_back(Value(2));
    EXPECT_EQ(py_repr(pending->value()), "[1]");
    EXPECT_FALSE(of_copies->written());
    EXPECT_EQ(pending_writes, 1);
    EXPECT_EQ(copied_writes, 0);
    EXPECT_FALSE(texts_pending());
    {
        TranslationScope around;
        TranslationScope nested;
        const auto made_inside = make_pending_value([] { return Value::dict(); });
        nested.finish();
        EXPECT_TRUE(made_inside->written());
    }
}

TEST_F(DeferredTexts, AnEngineMapOfOutputsHoldsTheText) {
    int writes = 0;
    set_output_data_stack(Value("default"));
    add_output_data("shown", Value(std::static_pointer_cast<Object>(counted(writes, "late"))));
    // Looking up the output yields the written string, and that lookup costs one write.
    EXPECT_EQ(get_output_data().as_dict().get_or(Value("default")).as_dict().get_or(Value("shown")), Value("late"));
    EXPECT_EQ(writes, 1);
}

TEST_F(DeferredTexts, DeferralOnlyInsideARequestAndWhileAllowed) {
    EXPECT_FALSE(output_deferral_allowed());
    {
        DeferralScope request;
        EXPECT_TRUE(output_deferral_allowed());
        // The call returns the former setting, which is put back afterwards so that nested
        // switches can restore each other.
        const bool before = set_output_deferral(false);
        EXPECT_FALSE(output_deferral_allowed());
        set_output_deferral(before);
    }
    EXPECT_FALSE(output_deferral_allowed());
}

}  // namespace
}  // namespace velmora
