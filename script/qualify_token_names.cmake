# The token "<" is named LT, like the parser's look-ahead function LT(i). Inside FractalParser
# the function hides the token constant, so the token references of the generated parser are
# qualified with the vocabulary's class. Calls, LT(...), are left alone; running it twice changes
# nothing.
file(READ ${PARSER_SOURCE} text)
string(REGEX REPLACE "([^:A-Za-z0-9_])LT([^(A-Za-z0-9_])" "\\1FractalParserTokenTypes::LT\\2" text "${text}")
file(WRITE ${PARSER_SOURCE} "${text}")
