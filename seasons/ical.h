// libical's C handles owned by C++ values. libical frees a component with
// everything below it, and a time zone with the VTIMEZONE it was given, so
// one owner each is enough; the pointers handed out by the iterators below
// stay owned by their parent.
//
// Example: for (icalcomponent *event : children(calendar.get(),
// ICAL_VEVENT_COMPONENT)) reads every VEVENT of a calendar without freeing
// any of them.
#pragma once

#include "seasons/ascii_text.h"

#include <libical/ical.h>

#include <memory>
#include <string>

namespace toriv::ical {

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct TimezoneFree {
    void operator()(icaltimezone *z) const { icaltimezone_free(z, 1); }
};
using Timezone = std::unique_ptr<icaltimezone, TimezoneFree>;

// libical would otherwise abort on a malformed value in builds where errors
// are fatal, and print to stderr on the way; the reader finds every fault
// itself, so it wants neither.
inline void quiet_errors()
{
    icalerror_set_errors_are_fatal(0);
    icalerror_clear_errno();
}

// The top component of a text, or none for text libical cannot read. The
// text must end in a NUL byte (std::string's own is enough).
inline Component parse(const std::string &text)
{
    quiet_errors();
    return Component(icalparser_parse_string(text.c_str()));
}

// A time zone defined by a VTIMEZONE, which it takes; none without a TZID.
inline Timezone zone_from(Component vtimezone)
{
    Timezone zone(icaltimezone_new());
    if (!zone || !icaltimezone_set_component(zone.get(), vtimezone.get()))
        return nullptr;
    vtimezone.release(); // the zone frees it
    return zone;
}

// Range-for over a component's children of one kind, or over its properties
// of one kind. libical keeps one cursor per component, so two loops over the
// same parent must not nest.
template <typename T, T *(*First)(icalcomponent *, int), T *(*Next)(icalcomponent *, int), typename Kind>
class Children {
public:
    Children(icalcomponent *parent, Kind kind) : parent_(parent), kind_(kind) { }
    class iterator {
    public:
        iterator(icalcomponent *parent, Kind kind, T *at) : parent_(parent), kind_(kind), at_(at) { }
        T *operator*() const { return at_; }
        iterator &operator++()
        {
            at_ = Next(parent_, kind_);
            return *this;
        }
        bool operator!=(const iterator &other) const { return at_ != other.at_; }

    private:
        icalcomponent *parent_;
        Kind kind_;
        T *at_;
    };
    iterator begin() const { return {parent_, kind_, parent_ ? First(parent_, kind_) : nullptr}; }
    iterator end() const { return {parent_, kind_, nullptr}; }

private:
    icalcomponent *parent_;
    Kind kind_;
};

inline icalcomponent *first_child(icalcomponent *c, int kind)
{
    return icalcomponent_get_first_component(c, static_cast<icalcomponent_kind>(kind));
}
inline icalcomponent *next_child(icalcomponent *c, int kind)
{
    return icalcomponent_get_next_component(c, static_cast<icalcomponent_kind>(kind));
}
inline icalproperty *first_property(icalcomponent *c, int kind)
{
    return icalcomponent_get_first_property(c, static_cast<icalproperty_kind>(kind));
}
inline icalproperty *next_property(icalcomponent *c, int kind)
{
    return icalcomponent_get_next_property(c, static_cast<icalproperty_kind>(kind));
}

inline auto children(icalcomponent *parent, icalcomponent_kind kind)
{
    return Children<icalcomponent, first_child, next_child, int>(parent, kind);
}
inline auto properties(icalcomponent *parent, icalproperty_kind kind)
{
    return Children<icalproperty, first_property, next_property, int>(parent, kind);
}

// A property's TZID parameter without the white space around it, as libical
// keeps a VTIMEZONE's TZID ("DTSTART;TZID= 1:" names the zone "TZID: 1"
// defines); empty when it has none.
inline std::string tzid(icalproperty *property)
{
    icalparameter *p = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char *text = p ? icalparameter_get_tzid(p) : nullptr;
    return text ? std::string(trim(text)) : "";
}

} // namespace toriv::ical
