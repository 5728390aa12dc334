"""Waiting on conditions, never on the clock alone."""

import time


class Failure(Exception):
    """A step's check that did not hold; the message says what was expected and what was seen."""


# Checks run at every turn of every wait (a program that ended early fails the wait at once
# instead of at its timeout).
guards = []


def wait_until(condition, timeout, what, interval=0.1):
    """Returns condition()'s first true value; raises Failure naming `what` after `timeout` seconds.
    A condition that raises Failure itself is retried until the timeout, and its last message is
    kept for the report."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        for guard in guards:
            guard()
        try:
            value = condition()
            if value:
                return value
        except Failure as error:
            last = str(error)
        if time.monotonic() >= deadline:
            raise Failure(f"waited {timeout:g} s until {what}" + (f"; last seen: {last}" if last else ""))
        time.sleep(interval)
