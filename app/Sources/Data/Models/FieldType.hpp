#pragma once

namespace Vorna {

// The input field of an editor form that has, or should get, the keyboard focus.
enum class FieldType {
  area,
  attachments,
  attendees,
  calendarSelection,
  color,
  date,
  deadline,
  email,
  endDate,
  endTime,
  icon,
  link,
  location,
  newPassword,
  notes,
  password,
  projectSelection,
  recoveryCode,
  recurrence,
  reminder,
  startDate,
  startTime,
  title,
};

}  // namespace Vorna
