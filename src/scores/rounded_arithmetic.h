// SPDX-License-Identifier: MIT
// A double's sum and quotient rounded once, to nearest with ties to even, as
// IEEE 754 double arithmetic gives them, in integer arithmetic. For floating
// point units with excess precision (FLT_EVAL_METHOD other than 0, as the
// x87 without SSE2): there a double's sum is rounded to the register's 64
// bits first and to a double's 53 when stored, which is not always the
// double nearest the exact sum, and it never overflows in the register.
#pragma once

// a + b, for a and b zero or above (minus zero included) and each finite or
// infinite; a sum past the largest double is infinite.
double roundedSum(double a, double b);

// x / divisor, for a finite x of zero or above and a divisor from 1 to 1024.
double roundedQuotient(double x, int divisor);
