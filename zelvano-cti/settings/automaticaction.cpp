/*
 * Builds an action from its text, type and event, and compares two by all three.
 */
#include "settings/automaticaction.h"

AutomaticAction::AutomaticAction(const QString &text, int type, int event)
    : m_text(text), m_type(type), m_event(event)
{
}

bool AutomaticAction::operator==(const AutomaticAction &other) const
{
    return m_text == other.m_text && m_type == other.m_type && m_event == other.m_event;
}
