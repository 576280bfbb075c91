# SPDX-License-Identifier: MIT
"""The program's texts, put together from their documented wording, for
building the expected output of generated transcripts."""

PHYSICAL_SIZE = 30


def _banner_line(left, text, right):
    return "\t" + " " * left + text + " " * right + "\n"


BANNER = (
    "\n"
    + _banner_line(5, "This program loads an array of doubles with students' score", 7)
    + _banner_line(11, "using a negative value as the loop's sentinel", 15)
    + _banner_line(19, "calculate basic statistics", 26)
    + "\t" + " " * 8 + "setting physical size to 30 and default per line 5" + " " * 2 + "\n"
    + _banner_line(26, "by Quorvane", 34)
)

COLUMNS_QUESTION = "\n\nWhat is the maximun number of columns that can FIT in your screen? "
MAXIMUM_QUESTION = "\n\nWhat is the maximum possible student score for this class? "
LOADING = (
    "\n\nEnter the students' scores. Enter a negative value to stop.\n"
    "\tPhysical size of the array is 30.\n\n"
)
FULL = "Array FULL! Cannot accept any more input.\n"
ABOUT_TO_PRINT = "\nI am about to print the scores and statistics. \n"
EMPTY = "\tThe array is empty!\n"
STATISTICS_HEADING = "\n\nHere are the score statistics: \n"
SEPARATOR = "\n\n\t\t " + "*" * 24 + " \n"
END_OF_INPUT = "\n"

ALERT = "\a\t "
TRY_AGAIN = "Try again: "
INVALID_INPUT = ALERT + "    Invalid input. Please enter a number. " + TRY_AGAIN
PROMPT = "Enter score for student #%d: "
PER_LINE_QUESTION = "\nHow many elements do you want to print per line [1-%d]? "


def prompt(n):
    return PROMPT % n


def done_loading(size):
    return "\nDone loading scores.\n    Logical size is: %d\n\n" % size


def scores_heading(maximum):
    return (
        "\nHere are the scores that you have stored in your array. \n"
        "    Note that the maximum value in the array should not exceed " + maximum + ".\n"
    )


def per_line_question(columns):
    return PER_LINE_QUESTION % columns


def table(scores, per_line):
    text = ""
    for i, score in enumerate(scores):
        text += "%11.3f" % score
        if (i + 1) % per_line == 0:
            text += "\n"
    return text


def statistics(highest, lowest, average):
    return (
        "\t*** The highest score is: %7.2f\n"
        "\t*** The lowest  score is: %7.2f\n"
        "\t*** The average score is: %7.2f" % (highest, lowest, average)
    )


def columns_rejected(whole, positive):
    return (ALERT + "NUMBER OF COLUMNS must be a " + ("" if whole else "WHOLE ")
            + ("" if positive else "POSITIVE ") + "number. " + TRY_AGAIN)


def maximum_rejected():
    return ALERT + "    Invalid MAX STUDENT SCORE. Please enter a number more than 0. " + TRY_AGAIN


def score_rejected(maximum):
    return (ALERT + "    Invalid Student Score. Please enter a number less than " + maximum
            + ". " + TRY_AGAIN)


def per_line_rejected(not_whole, more_than=None, less_than=None):
    text = ALERT + "ELEMENTS PER LINE must be a"
    if not_whole:
        text += " WHOLE number"
    if more_than is not None:
        text += " MORE than " + more_than
    if less_than is not None:
        text += " LESS than " + less_than
    return text + ". " + TRY_AGAIN
